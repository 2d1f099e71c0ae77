#include "soundunit/timer.h"

#include <algorithm>

namespace soundunit {

namespace {
constexpr double k_fast_ticks = 625000.0;
constexpr double k_slow_ticks = 208333.33;
constexpr double k_slow_offset = 19.33;
constexpr double k_fast_offset = 5.0;
constexpr uint32_t k_fast_from_ticks = 16448;  // the lowest tick rate of the fast range
}  // namespace

uint8_t timer_for_rate(uint32_t rate_hz, uint32_t factor) {
    double ticks = double(std::max<uint32_t>(factor, 1)) * double(std::max<uint32_t>(rate_hz, 1));
    double t = ticks >= k_fast_from_ticks ? k_fast_ticks / ticks - k_fast_offset
                                          : k_slow_ticks / ticks + k_slow_offset;
    t = std::clamp(t + 0.5, 0.0, 255.0);
    return uint8_t(t);
}

uint32_t rate_for_timer(uint8_t timer, uint32_t factor) {
    // The two ranges meet at 32 and 33; the fast one is taken up to 32.
    double ticks = timer <= 32 ? k_fast_ticks / (double(timer) + k_fast_offset)
                               : k_slow_ticks / (double(timer) - k_slow_offset);
    double rate = ticks / double(std::max<uint32_t>(factor, 1));
    rate = std::clamp(rate, double(k_min_timer_rate_hz), double(k_max_timer_rate_hz));
    return uint32_t(rate + 0.5);
}

}  // namespace soundunit
