#include "host/terminal/input.h"

#include <poll.h>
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

TerminalInput::Read TerminalInput::read_once() {
    char buffer[k_read_bytes];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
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
        if (read_once() != Read::filled) return;
    }
}

Woken TerminalInput::wait(int timeout_ms) {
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
        if (read_once() == Read::filled) read_available();
        return Woken::input;
    }
    return Woken::timeout;
}

}  // namespace host
