/*
 * Passes a level from callers to one worker thread through pending_, where a negative value means
 * nothing waits. work_ wakes the worker and done_ wakes flush, while mutex_ guards the fields both
 * test. load fills kept_, which lets the worker skip a write that would change nothing.
 */
#include "soundunit/level_keeper.h"

#include "soundunit/state_file.h"

namespace soundunit {

LevelKeeper::~LevelKeeper() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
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

void LevelKeeper::keep(int level) {
    if (dir_.empty()) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        pending_ = level;
        // Started at the first change: most runs never change the level.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    work_.notify_all();
}

void LevelKeeper::flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ < 0 && !writing_; });
}

std::string LevelKeeper::error() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return error_;
}

void LevelKeeper::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return pending_ >= 0 || stopping_; });
        // Stopping ends the loop only once nothing is pending, so a level handed over just before
        // destruction is still saved.
        if (pending_ < 0) return;
        int level = pending_;
        pending_ = -1;
        if (level != kept_) {
            writing_ = true;
            // Unlocked during the disk write so that keep does not wait; writing_ tells flush this
            // level is still on its way.
            lock.unlock();
            std::string e = save_level(dir_, level);
            lock.lock();
            writing_ = false;
            if (e.empty()) kept_ = level;
            else error_ = e;
        }
        done_.notify_all();
    }
}

}  // namespace soundunit
