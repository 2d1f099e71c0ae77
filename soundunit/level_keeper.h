#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Keeps the master level in the state folder without making the program
// wait for the disk, nor wake anything for every change: a change is noted
// and a thread of its own writes the newest level once the level has been
// still for k_settle (or, under a stream of changes, k_longest after the
// first one not yet written). Everything handed over is written at a flush
// and before the keeper goes away, so a program's every end keeps it.
namespace soundunit {

class LevelKeeper {
public:
    static constexpr std::chrono::milliseconds k_settle{300};
    static constexpr std::chrono::milliseconds k_longest{2000};

    explicit LevelKeeper(std::string dir) : dir_(std::move(dir)) {}
    ~LevelKeeper();
    LevelKeeper(const LevelKeeper&) = delete;
    LevelKeeper& operator=(const LevelKeeper&) = delete;

    // The level kept from an earlier run, or -1; remembered, so that the
    // same level is not written again.
    int load();
    // Returns at once; nothing happens without a state folder. With
    // `hand_off` false the keeper's thread hears of it only at hand_off(),
    // and the result says whether it has to (true: the change is the first
    // one the thread has not been told of).
    bool keep(int level, bool hand_off = true);
    // Wakes (or starts) the keeper's thread for what keep() left with it.
    void hand_off();
    // Writes what is handed over now and waits until it is written (or failed).
    void flush();
    std::string error() const;

private:
    using Clock = std::chrono::steady_clock;
    void run();
    bool due() const;

    const std::string dir_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    int kept_ = -1;
    int pending_ = -1;
    Clock::time_point first_change_{};  // of the changes not yet written
    Clock::time_point last_change_{};
    bool writing_ = false;
    bool now_ = false;  // a flush or the end: write without waiting
    bool stopping_ = false;
    bool owed_ = false;  // a change the thread has not been told of
    std::string error_;
    std::thread thread_;
};

}  // namespace soundunit
