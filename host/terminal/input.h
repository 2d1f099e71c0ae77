#pragma once
#include <termios.h>

#include <deque>
#include <string>

// Standard input as the terminal's key and line source: its bytes, the
// terminal's modes for reading keys or lines, and the waits between.
namespace host {

enum class Woken {
    input,    // bytes arrived (or the end of input)
    signal,   // the wake-up pipe: a signal, the sound unit, a resize
    timeout,
};

class TerminalInput {
public:
    TerminalInput();
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    bool is_tty() const { return tty_; }
    bool ended() const { return ended_; }
    bool at_end() const { return ended_ && bytes_.empty(); }
    std::string& bytes() { return bytes_; }
    // As much is read ahead as this, so that a pipe that never ends
    // (yes | ...) cannot fill memory; a line longer is taken in pieces.
    bool full() const { return bytes_.size() >= k_most_buffered; }

    // Keys come one by one, unechoed, with Ctrl-C, Ctrl-\ and Ctrl-Z as
    // bytes; lines are read as keys too, and edited by DOS's console.
    void key_mode();
    void original_mode();
    // After the process was stopped and continued: the shell may have changed them.
    void reapply_mode();

    // Waits up to `timeout_ms` (negative: for ever) for input or a wake-up,
    // then reads what input there is. Always on the same thread.
    Woken wait(int timeout_ms);
    // Reads whatever input is there without waiting.
    void read_available();

private:
    static constexpr size_t k_most_buffered = 64 * 1024;
    static constexpr size_t k_read_bytes = 512;
    enum class Read { none, some, filled };
    Read read_once(int fd);
    bool own_descriptor();
    Woken wait_in_read();
    void apply(const termios& modes);

    bool tty_ = false;
    bool ended_ = false;
    bool have_original_ = false;
    // The terminal opened again, for the wait that sleeps in read(): its
    // non-blocking flag is this program's alone, not the shell's too.
    int own_fd_ = -1;
    bool own_fd_tried_ = false;
    termios original_{};
    enum class Mode { original, keys } mode_ = Mode::original;
    std::string bytes_;
};

}  // namespace host
