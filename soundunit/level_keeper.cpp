/*
 * Writes level changes to the state folder from a thread started at the first hand-over. A change
 * is stored as the one pending level, which later changes overwrite, and the thread takes it once
 * due() holds. All shared state is guarded by one mutex, released only around the disk write.
 */
#include "soundunit/level_keeper.h"

#include <algorithm>

#include "soundunit/state_file.h"

namespace soundunit {

LevelKeeper::~LevelKeeper() {
    // Must come before stopping_ is set: a change still owed may need the thread started to write
    // it.
    hand_off();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        now_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
}

int LevelKeeper::load() {
    int level = load_level(dir_);
    std::lock_guard<std::mutex> guard(mutex_);
    kept_ = level;
    return level;
}

bool LevelKeeper::keep(int level, bool hand_off_now) {
    if (dir_.empty()) return false;
    bool owed = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        Clock::time_point now = Clock::now();
        // Only the first change of a quiet keeper wakes it; it finds the
        // later ones when its wait is over.
        if (pending_ < 0) {
            first_change_ = now;
            owed_ = true;
            owed = true;
        }
        last_change_ = now;
        pending_ = level;
    }
    if (hand_off_now && owed) hand_off();
    return owed && !hand_off_now;
}

void LevelKeeper::hand_off() {
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!owed_) return;
        owed_ = false;
        // Started at the first change: most runs never change the level.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        else wake = true;
    }
    if (wake) work_.notify_all();
}

void LevelKeeper::flush() {
    hand_off();
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_ < 0 && !writing_) return;
    now_ = true;
    work_.notify_all();
    done_.wait(lock, [this] { return pending_ < 0 && !writing_; });
    // Back to waiting for a still level, unless the keeper is going away.
    now_ = stopping_;
}

std::string LevelKeeper::error() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return error_;
}

bool LevelKeeper::due() const {
    Clock::time_point now = Clock::now();
    // With a change every 200 ms the level is never still for 300, so the write comes 2000 ms
    // after the first.
    return now_ || now >= last_change_ + k_settle || now >= first_change_ + k_longest;
}

void LevelKeeper::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return pending_ >= 0 || stopping_; });
        // Leaves only with nothing pending, so a stop still writes the last level.
        if (pending_ < 0) return;
        while (!due()) work_.wait_until(lock, std::min(last_change_ + k_settle, first_change_ + k_longest));
        int level = pending_;
        // Cleared before unlocking, so a change made during the write counts as new and gets its
        // own turn.
        pending_ = -1;
        if (level != kept_) {
            writing_ = true;
            lock.unlock();
            std::string e = save_level(dir_, level);
            lock.lock();
            writing_ = false;
            // After a failed write kept_ stays as it was, so the same level is tried again when
            // next set.
            if (e.empty()) kept_ = level;
            else error_ = e;
        }
        done_.notify_all();
    }
}

}  // namespace soundunit
