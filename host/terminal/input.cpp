#include "host/terminal/input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/terminal/signals.h"

namespace host {

TerminalInput::TerminalInput() {
    tty_ = isatty(STDIN_FILENO) == 1;
    if (tty_ && tcgetattr(STDIN_FILENO, &original_) == 0) {
        have_original_ = true;
        signals::set_saved_modes(STDIN_FILENO, original_);
    }
}

TerminalInput::~TerminalInput() {
    if (own_fd_ >= 0) close(own_fd_);
}

void TerminalInput::apply(const termios& modes) {
    signals::set_modes_changed(true);  // before, so that a signal in between still puts them back
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void TerminalInput::key_mode() {
    if (!have_original_ || mode_ == Mode::keys) return;
    termios t = original_;
    t.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    t.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    apply(t);
    mode_ = Mode::keys;
}

void TerminalInput::original_mode() {
    if (!have_original_ || mode_ == Mode::original) return;
    apply(original_);
    signals::set_modes_changed(false);
    mode_ = Mode::original;
}

void TerminalInput::reapply_mode() {
    Mode wanted = mode_;
    mode_ = Mode::original;
    apply(original_);
    signals::set_modes_changed(false);
    if (wanted == Mode::keys) key_mode();
}

TerminalInput::Read TerminalInput::read_once(int fd) {
    char buffer[k_read_bytes];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        bytes_.append(buffer, size_t(n));
        return size_t(n) == sizeof buffer ? Read::filled : Read::some;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
    return Read::none;
}

void TerminalInput::read_available() {
    while (!ended_ && !full()) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        if (read_once(STDIN_FILENO) != Read::filled) return;
    }
}

// Opened once, at the first wait that may use it; without it (no /proc, or
// another terminal there by then) the waits stay in poll().
bool TerminalInput::own_descriptor() {
    if (own_fd_tried_) return own_fd_ >= 0;
    own_fd_tried_ = true;
    // Non-blocking for the open alone: a serial line waits there for its carrier.
    int fd = open("/proc/self/fd/0", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct stat ours {}, standard{};
    if (fd < 0) return false;
    if (fstat(fd, &ours) != 0 || fstat(STDIN_FILENO, &standard) != 0 || !S_ISCHR(ours.st_mode) ||
        ours.st_rdev != standard.st_rdev) {
        close(fd);
        return false;
    }
    own_fd_ = fd;
    signals::set_read_wait(fd);
    return true;
}

// What a blocking read() of the terminal costs alone: no poll() before it.
// A wake-up makes the read return (EAGAIN, or EINTR); one that came too
// late to end the read before only makes this one return early, once.
Woken TerminalInput::wait_in_read() {
    signals::begin_read_wait();
    Woken woken = Woken::input;
    Read got = Read::none;
    bool found_nonblocking = false;
    for (;;) {
        if (signals::read_wait_woken(found_nonblocking)) {
            woken = Woken::signal;
            break;
        }
        got = read_once(own_fd_);
        if (got != Read::none || ended_) break;
        found_nonblocking = errno == EAGAIN;
    }
    signals::end_read_wait();
    if (woken == Woken::signal) signals::drain();
    if (got == Read::filled) read_available();
    return woken;
}

Woken TerminalInput::wait(int timeout_ms) {
    if (timeout_ms < 0 && tty_ && !ended_ && !full() && own_descriptor()) return wait_in_read();
    pollfd fds[2];
    nfds_t count = 0;
    fds[count++] = pollfd{signals::wake_fd(), POLLIN, 0};
    if (!ended_ && !full()) fds[count++] = pollfd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(fds, count, timeout_ms);
    if (ready < 0 && errno == EINTR) return Woken::signal;
    if (ready <= 0) return Woken::timeout;
    if (fds[0].revents) {
        signals::drain();
        return Woken::signal;
    }
    if (count > 1 && fds[1].revents) {
        // A read that did not fill its buffer took all there was (the
        // terminal hands over what it holds); only a full one looks again.
        if (read_once(STDIN_FILENO) == Read::filled) read_available();
        return Woken::input;
    }
    return Woken::timeout;
}

}  // namespace host
