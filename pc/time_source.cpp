/*
 * Tells the local time of day from the system clock and lets time pass by putting the calling
 * thread to sleep.
 */
#include "pc/time_source.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace pc {

uint64_t SystemTime::now_ms() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Only the part within the second: 01:00:02.5 gives 3602 * 1000 + 500.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return uint64_t((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + ms);
}

void SystemTime::idle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

void SystemTime::pass_ms(uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace pc
