#include "soundunit/trace.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "soundunit/core/trace_text.h"

namespace soundunit {

namespace {

// A pipe whose reader has gone would end the process with SIGPIPE before
// the failed write could be reported: the signal is held back for the write
// and, when the write raised it, taken before it is let through again.
ssize_t write_without_sigpipe(int fd, const std::string& text) {
    sigset_t pipe_only, before;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    ssize_t n = ::write(fd, text.data(), text.size());
    int saved_errno = errno;
    if (n < 0 && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
        timespec now{0, 0};
        while (sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved_errno;
    return n;
}

}  // namespace

std::string trace_line(const machine::Regs& r) {
    char text[k_trace_line_room];
    size_t n = trace_text(r, text, sizeof text);
    return std::string(text, n);
}

Trace::~Trace() {
    if (fd_ >= 0) close(fd_);
}

// The new file is opened before the old one is closed, so a failed open leaves the current trace
// running, as an empty path does.
std::string Trace::open(const std::string& path) {
    if (path.empty()) return "";
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot open the trace file: ") + std::strerror(errno);
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return "";
}

std::string Trace::write_line(const std::string& line) {
    if (fd_ < 0) return "";
    std::string text = line + "\n";
    for (;;) {
        ssize_t n = write_without_sigpipe(fd_, text);
        if (n == ssize_t(text.size())) return "";
        if (n < 0 && errno == EINTR) continue;
        std::string why = std::string("cannot write the trace file: ") + (n < 0 ? std::strerror(errno) : "short write");
        // A trace with a gap in it would mislead: nothing more is written.
        close(fd_);
        fd_ = -1;
        return why;
    }
}

}  // namespace soundunit
