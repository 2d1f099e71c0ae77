#include "soundunit/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "soundunit/state_file.h"

namespace soundunit {

namespace {
constexpr const char* k_lock_file = "/output.lock";
}

bool OutputLock::try_acquire() {
    if (held()) return true;
    // Only another holder makes the output engaged: a folder that cannot
    // hold the lock file tells of nobody else.
    int fd = -1;
    if (make_state_folder(dir_)) fd = open_regular_file(dir_ + k_lock_file, O_RDWR | O_CREAT);
    if (fd < 0) {
        unshared_ = true;
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool taken = errno == EWOULDBLOCK;
        close(fd);
        if (!taken) unshared_ = true;
        return !taken;
    }
    fd_ = fd;
    return true;
}

void OutputLock::release() {
    if (fd_ < 0) return;
    close(fd_);  // closing drops the flock
    fd_ = -1;
}

}  // namespace soundunit
