#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Keeps the master level in the state folder without making the program
// wait for the disk: a change is handed to a thread of its own, which writes
// the newest level (several quick changes make one write). Everything handed
// over is written before the keeper goes away.
namespace soundunit {

class LevelKeeper {
public:
    explicit LevelKeeper(std::string dir) : dir_(std::move(dir)) {}
    ~LevelKeeper();
    LevelKeeper(const LevelKeeper&) = delete;
    LevelKeeper& operator=(const LevelKeeper&) = delete;

    // The level kept from an earlier run, or -1; remembered, so that the
    // same level is not written again.
    int load();
    // Returns at once; nothing happens without a state folder.
    void keep(int level);
    // Waits until every level handed over is written (or failed).
    void flush();
    std::string error() const;

private:
    void run();

    const std::string dir_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    int kept_ = -1;
    int pending_ = -1;
    bool writing_ = false;
    bool stopping_ = false;
    std::string error_;
    std::thread thread_;
};

}  // namespace soundunit
