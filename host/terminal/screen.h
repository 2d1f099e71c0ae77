#pragma once
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "host/terminal/cells.h"
#include "pc/screen.h"

// The full-screen face: the emulated 80x25 text screen drawn in the real
// terminal, from its terminfo description alone: the modes set by hand, the
// alternate screen, clearing and the cells (terminal_cells.h) in the
// description's own strings, each batch of bytes in one write.
namespace host {

// Long enough to be read, short enough not to hide the row for good.
constexpr std::chrono::seconds k_notice_lasts{4};

class TerminalScreen {
public:
    TerminalScreen() = default;
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // False when the terminal cannot be driven (unknown TERM, no terminal,
    // no cursor addressing).
    bool enter();
    void leave();
    bool active() const { return active_; }
    // Active, and the terminal has room for the screen (all of it, or all
    // but one blank row); otherwise it shows a request for more room.
    bool shows_screen() const;

    // Draws the cells that differ from what is on the terminal, and the cursor.
    void draw(const pc::Screen& screen);
    // After the terminal changed size or came back from a stop: everything again.
    void resized();
    // A line of the host's own over the bottom row, reversed, until the
    // program draws there, everything is drawn again, or k_notice_lasts has
    // passed (then the next draw puts the row back).
    void show_notice(const std::string& text);
    bool notice_over() const;
    // How long the notice has yet to stand; -1 when there is none.
    int notice_ms_left() const;
    // Continued after a stop, during which the shell had the terminal: its
    // screen and modes are the program's again at the next draw.
    void resume();

private:
    bool load_description();
    static ColourDepth colour_depth();
    void set_program_modes();
    void write_frame();
    void clear_if_needed();
    void clear_terminal();
    void append_blanks();
    void forget_rows() { row_drawn_.fill(false); }
    bool fits() const;
    bool fits_but_a_row() const;
    int row_to_leave_out(const pc::Screen& screen) const;
    int terminal_row(int row) const;
    void show_size_message();
    std::string shell_position() const;
    int notice_row() const;
    bool keep_notice(int row, const uint8_t* now);

    bool loaded_ = false;  // the description, read once
    bool active_ = false;
    bool needs_init_ = true;  // the alternate screen and plain modes, at entry and after a stop
    termios shell_modes_{};   // the terminal's modes as the shell left them
    int lines_ = 0, columns_ = 0;
    // The description's strings for the screen's own moves, padding dropped.
    // clear_ is empty when the description has no way to clear but by blanks.
    std::string init_, modes_, clear_, plain_, cup_, csr_, rmcup_, el_, cnorm_, rmkx_, leave_;
    std::string prefix_;  // bytes of the screen's own, written with the next frame
    ColourDepth depth_ = ColourDepth::none;
    bool needs_clear_ = true;
    int top_ = 0, left_ = 0;
    int left_out_ = 0;  // the screen row not shown on a terminal one row short; 0: none
    bool message_shown_ = false;
    bool notice_up_ = false;
    std::chrono::steady_clock::time_point notice_until_{};
    TerminalCells cells_;
    // The rows as last drawn, so that a frame looks only into rows that
    // changed; false where the terminal may show something else.
    std::array<std::array<uint8_t, machine::k_screen_cols * 2>, machine::k_screen_rows> drawn_rows_{};
    std::array<bool, machine::k_screen_rows> row_drawn_{};
};

}  // namespace host
