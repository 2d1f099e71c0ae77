#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The host's audio output is one: the unit of the program that holds this
// lock has it, and every other unit of this system reports it as engaged.
// The lock is an flock on a file in the session's runtime folder (else the
// state folder), so it goes with the process however that ends.
namespace soundunit {

class OutputLock {
public:
    explicit OutputLock(std::string dir) : dir_(std::move(dir)) {}
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Takes the lock without waiting; true when it is held afterwards (also
    // when there is no state folder, and so nobody to share with).
    bool try_acquire();
    // Keeps trying on a thread of its own, twice a second, until the lock is
    // held; then calls `taken` once, on that thread. The file system is thus
    // never touched by the audio thread nor under the unit's lock.
    void acquire_when_free(std::function<void()> taken);
    // Ends the trying (waits for a `taken` under way); the lock stays as it is.
    void stop_trying();
    bool held() const;
    void release();

private:
    bool try_acquire_locked();
    void keep_trying();

    const std::string dir_;
    mutable std::mutex mutex_;
    std::condition_variable stop_;
    int fd_ = -1;
    bool unshared_ = false;
    bool stopping_ = false;
    std::function<void()> taken_;
    std::thread thread_;
};

}  // namespace soundunit
