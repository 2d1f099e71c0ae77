#pragma once
#include <string>
#include <utility>

// The host's audio output is one: the unit of the program that holds this
// lock has it, and every other unit of this system reports it as engaged.
// The lock is an flock on a file in the state folder, so it goes with the
// process however that ends.
namespace soundunit {

class OutputLock {
public:
    explicit OutputLock(std::string dir) : dir_(std::move(dir)) {}
    ~OutputLock() { release(); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Takes the lock without waiting; true when it is held afterwards (also
    // when there is no state folder, and so nobody to share with).
    bool try_acquire();
    bool held() const { return dir_.empty() || unshared_ || fd_ >= 0; }
    void release();

private:
    std::string dir_;
    int fd_ = -1;
    bool unshared_ = false;
};

}  // namespace soundunit
