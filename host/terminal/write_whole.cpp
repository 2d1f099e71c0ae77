#include "host/terminal/write_whole.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool write_whole(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // As long as a blocking write would wait; a terminal hung up ends it.
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;  // an output gone takes nothing more
    }
    return true;
}

}  // namespace host
