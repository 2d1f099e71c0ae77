/*
 * Makes one process at a time the holder of the audio output, with a non-blocking exclusive flock
 * on a file in the state folder. One attempt can be made directly, or a retry thread repeats it
 * until it succeeds or is stopped. A missing folder or unusable lock file counts as holding the
 * output. One mutex guards the state shared by callers and that thread, and try_acquire_locked
 * expects it to be held.
 */
#include "soundunit/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "soundunit/state_file.h"

namespace soundunit {

namespace {
constexpr const char* k_lock_file = "/output.lock";
constexpr auto k_retry_every = std::chrono::milliseconds(500);
}  // namespace

OutputLock::~OutputLock() {
    stop_trying();
    release();
}

bool OutputLock::held() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return dir_.empty() || unshared_ || fd_ >= 0;
}

bool OutputLock::try_acquire() {
    std::lock_guard<std::mutex> guard(mutex_);
    return try_acquire_locked();
}

bool OutputLock::try_acquire_locked() {
    if (dir_.empty() || unshared_ || fd_ >= 0) return true;
    // Only another holder makes the output engaged: a folder that cannot
    // hold the lock file tells of nobody else.
    int fd = -1;
    if (make_state_folder(dir_)) fd = open_regular_file(dir_ + k_lock_file, O_RDWR | O_CREAT);
    if (fd < 0) {
        unshared_ = true;
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may overwrite errno.
        bool taken = errno == EWOULDBLOCK;
        close(fd);
        if (!taken) unshared_ = true;
        return !taken;
    }
    fd_ = fd;
    return true;
}

void OutputLock::acquire_when_free(std::function<void()> taken) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A finished thread stays joinable until stop_trying collects it, so a second call before then
    // does nothing.
    if (thread_.joinable()) return;
    stopping_ = false;
    taken_ = std::move(taken);
    thread_ = std::thread([this] { keep_trying(); });
}

void OutputLock::keep_trying() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (stop_.wait_for(lock, k_retry_every, [this] { return stopping_; })) return;
        if (!try_acquire_locked()) continue;
        std::function<void()> taken = std::move(taken_);
        // The callback may ask held(), which takes this same mutex and would deadlock if it were
        // still locked.
        lock.unlock();
        if (taken) taken();
        return;
    }
}

void OutputLock::stop_trying() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        // Moved out so that the join happens without the mutex, which keep_trying needs to wake
        // and see stopping_.
        thread = std::move(thread_);
    }
    stop_.notify_all();
    if (thread.joinable()) thread.join();
}

void OutputLock::release() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (fd_ < 0) return;
    close(fd_);  // closing drops the flock
    fd_ = -1;
}

}  // namespace soundunit
