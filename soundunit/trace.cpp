#include "soundunit/trace.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "soundunit/core/layout.h"

namespace soundunit {

namespace {

std::string with(const char* name, int a) { return std::string(name) + " " + std::to_string(a); }

std::string with(const char* name, int a, int b) { return with(name, a) + " " + std::to_string(b); }

std::string hex_call(const machine::Regs& r) {
    char text[32];
    std::snprintf(text, sizeof text, "call %02X %02X %02X %02X", r.ah(), r.al(), r.bl(), r.bh());
    return text;
}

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
    switch (r.ah()) {
        case k_fn_set_level: return with("set_level", r.al());
        case k_fn_enable_output: return with("enable_output", r.al());
        case k_fn_stop_all: return "stop_all";
        case k_fn_set_timer: return with("set_timer", r.al());
        case k_fn_start_voice: return with("start_voice", r.al(), r.bl());
        case k_fn_stop_voice: return with("stop_voice", r.al());
        case k_fn_voice_control: return with("voice_control", r.al(), r.bl());
        case k_fn_set_repeat: return with("set_repeat", r.al(), r.bl());
        case k_fn_set_sound: {
            char text[32];
            std::snprintf(text, sizeof text, "set_sound %04X:%04X", r.dx, r.bx);
            return text;
        }
        default: return hex_call(r);
    }
}

Trace::~Trace() {
    if (fd_ >= 0) close(fd_);
}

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
