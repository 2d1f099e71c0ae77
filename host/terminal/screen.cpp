#include "host/terminal/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <term.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/terminal/cp437.h"
#include "host/terminal/signals.h"
#include "host/terminal/write_whole.h"

namespace host {

namespace {

std::string format(const std::string& cap, int a, int b) {
    if (cap.empty()) return {};
    const char* s = tiparm(cap.c_str(), a, b);
    return s ? s : "";
}

}  // namespace

TerminalScreen::~TerminalScreen() {
    leave();
    if (loaded_) del_curterm(cur_term);
}

// The description is read once, for the terminal standard output is on.
bool TerminalScreen::load_description() {
    int found = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &found) != 0) return false;
    cup_ = terminal_string("cup");
    // Every cell is placed by address; and the modes are changed only once
    // they can be put back.
    if (cup_.empty() || tcgetattr(STDOUT_FILENO, &shell_modes_) != 0) {
        del_curterm(cur_term);
        return false;
    }
    csr_ = terminal_string("csr");
    std::string sgr0 = terminal_string("sgr0");
    // The alternate screen; then writing as the cells expect: no insert
    // mode, and the wrap at the margin that the description says.
    init_ = terminal_string("smcup");
    modes_ = terminal_string("rmir");
    std::string smam = terminal_string("smam"), rmam = terminal_string("rmam");
    if (!smam.empty() && !rmam.empty()) modes_ += tigetflag(const_cast<char*>("am")) == 1 ? smam : rmam;
    clear_ = terminal_string("clear");
    std::string ed = terminal_string("ed");
    if (clear_.empty() && !ed.empty()) clear_ = format(cup_, 0, 0) + ed;
    plain_ = sgr0;
    // A carriage return, so that the terminal counts tab stops from the
    // line's start again. The cursor keys are never put in application
    // mode; rmkx only undoes what a program before may have left.
    rmkx_ = terminal_string("rmkx");
    rmcup_ = terminal_string("rmcup");
    el_ = terminal_string("el");
    cnorm_ = terminal_string("cnorm");
    leave_.assign(1, '\r');
    leave_ += rmkx_;
    depth_ = colour_depth();
    loaded_ = true;
    return true;
}

// Keys byte by byte as they are typed, unechoed, with Ctrl-C, Ctrl-Z,
// Ctrl-\, Ctrl-S and Ctrl-Q as keys, Enter as CR; output as it is written,
// with no CR put before a line feed.
void TerminalScreen::set_program_modes() {
    termios t = shell_modes_;
    t.c_lflag &= tcflag_t(~(ICANON | ISIG | IEXTEN | ECHO | ECHONL));
    t.c_lflag |= NOFLSH;
    t.c_iflag &= tcflag_t(~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR));
    t.c_oflag &= tcflag_t(~ONLCR);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    signals::set_modes_changed(true);  // before, so that a signal in between still puts them back
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &t);
}

bool TerminalScreen::enter() {
    if (active_) return true;
    if (!loaded_ && !load_description()) return false;
    set_program_modes();
    active_ = true;
    needs_init_ = true;
    resized();
    return true;
}

void TerminalScreen::leave() {
    if (!active_) return;
    cells_.begin_frame();
    if (!needs_init_) {
        // Plain attributes, the cursor on the bottom row for the shell.
        cells_.end_in_plain();
        prefix_ = cells_.frame() + shell_position() + rmcup_ + leave_;
        cells_.begin_frame();
    }
    write_frame();
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &shell_modes_);
    cells_.forget();
    forget_rows();
    std::fflush(stdout);
    active_ = false;
    signals::clear_leave_bytes();
    signals::set_modes_changed(false);
}

// Where the shell's prompt goes: the bottom row. Without an alternate screen
// the program's last screen stays, as after less, and the prompt must not
// be written over its bottom row: that row is cleaned (by blanks where the
// terminal cannot erase, else the terminal is cleared).
std::string TerminalScreen::shell_position() const {
    std::string to_bottom = format(cup_, lines_ - 1, 0);
    if (!rmcup_.empty()) return to_bottom;
    if (!el_.empty()) return to_bottom + el_;
    if (!clear_.empty()) return clear_;
    return to_bottom + std::string(size_t(std::max(columns_ - 1, 0)), ' ') + "\r";
}

// The stop put the terminal back for the shell, which may have changed its
// modes: ours again, and the screen taken again at the next draw.
void TerminalScreen::resume() {
    if (!active_) return;
    set_program_modes();
    needs_init_ = true;
    cells_.forget();
    forget_rows();
}

// Colours as the description gives them; with eight, bright is bold.
ColourDepth TerminalScreen::colour_depth() {
    int colours = tigetnum(const_cast<char*>("colors"));
    int pairs = tigetnum(const_cast<char*>("pairs"));
    bool ansi = !terminal_string("setaf").empty() && !terminal_string("setab").empty();
    bool older = !terminal_string("setf").empty() && !terminal_string("setb").empty();
    if (colours < 0 || pairs < 0 || !(ansi || older)) return ColourDepth::none;
    if (colours >= 16) return ColourDepth::sixteen;
    return colours >= 8 ? ColourDepth::eight : ColourDepth::none;
}

// What the screen itself has to say, then the frame, in one write.
void TerminalScreen::write_frame() {
    const std::string& frame = cells_.frame();
    if (!prefix_.empty()) prefix_ += frame;
    write_whole(STDOUT_FILENO, prefix_.empty() ? frame : prefix_);
    prefix_.clear();
}

bool TerminalScreen::fits() const { return lines_ >= machine::k_screen_rows && columns_ >= machine::k_screen_cols; }

// The commonest terminal size, 80x24, is one row short: the screen is shown
// without one of its rows.
bool TerminalScreen::fits_but_a_row() const {
    return !fits() && lines_ >= machine::k_screen_rows - 1 && columns_ >= machine::k_screen_cols;
}

bool TerminalScreen::shows_screen() const { return active_ && (fits() || fits_but_a_row()); }

namespace {

bool row_is_blank(const pc::Screen& screen, int row) {
    for (int c = 1; c <= machine::k_screen_cols; ++c) {
        uint8_t ch = screen.char_at(row, c);
        bool blank_char = ch == 0x00 || ch == 0x20 || ch == 0xFF;
        if (!blank_char || (screen.attr_at(row, c) & 0x70) != 0) return false;
    }
    return true;
}

}  // namespace

// A row with nothing on it, so that nothing is lost; the one left out before
// while it stays blank, so that the screen does not shift back and forth;
// with no blank row, the top one.
int TerminalScreen::row_to_leave_out(const pc::Screen& screen) const {
    if (left_out_ != 0 && row_is_blank(screen, left_out_)) return left_out_;
    for (int r = 1; r <= machine::k_screen_rows; ++r)
        if (row_is_blank(screen, r)) return r;
    return 1;
}

// The terminal row a screen row is shown on: those below the row left out
// move up one. The row left out itself gives the place of the one after it.
int TerminalScreen::terminal_row(int row) const {
    int shown = left_out_ != 0 && row > left_out_ ? row - 1 : row;
    return top_ + std::min(shown, lines_) - 1;
}

// The terminal's own size, not a LINES or COLUMNS left in the environment;
// the description's only when the terminal cannot say.
void TerminalScreen::resized() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        lines_ = ws.ws_row;
        columns_ = ws.ws_col;
    } else if (lines_ <= 0 || columns_ <= 0) {
        int described_lines = tigetnum(const_cast<char*>("lines"));
        int described_cols = tigetnum(const_cast<char*>("cols"));
        lines_ = described_lines > 0 ? described_lines : 24;
        columns_ = described_cols > 0 ? described_cols : 80;
    }
    top_ = fits() ? (lines_ - machine::k_screen_rows) / 2 : 0;
    left_ = fits() || fits_but_a_row() ? (columns_ - machine::k_screen_cols) / 2 : 0;
    left_out_ = 0;
    message_shown_ = false;
    notice_up_ = false;
    cells_.set_up(depth_, lines_, columns_);
    needs_clear_ = true;
    // A handler that must end the process leaves as leave() does, at this size.
    // (Blanks by the row are too long for the handler's bytes: the bottom row then.)
    std::string at_shell = shell_position();
    if (at_shell.size() > 64) at_shell = format(cup_, lines_ - 1, 0);
    if (active_) signals::set_leave_bytes(plain_ + at_shell + cnorm_ + rmkx_ + rmcup_);
}

// The whole terminal blank in plain colours, written with the next frame;
// on entry (and after a stop) the alternate screen first. The scroll region
// is the whole terminal again, whatever a program before left.
void TerminalScreen::clear_terminal() {
    if (needs_init_) prefix_ += init_;
    prefix_ += format(csr_, 0, lines_ - 1);
    prefix_ += plain_;
    if (needs_init_) prefix_ += modes_;
    if (clear_.empty()) {
        append_blanks();
    } else {
        prefix_ += clear_;
    }
    needs_init_ = false;
    notice_up_ = false;
    cells_.forget();
    forget_rows();
}

// For a terminal that can neither clear nor erase: blanks over every cell,
// at the size it has now, so that nothing the shell left stays where the
// screen is blank (the frame writes only the screen's own cells). Not the
// last cell of the bottom row, where a terminal may scroll; then home.
void TerminalScreen::append_blanks() {
    for (int r = 0; r < lines_; ++r) {
        prefix_ += format(cup_, r, 0);
        prefix_.append(size_t(std::max(r == lines_ - 1 ? columns_ - 1 : columns_, 0)), ' ');
    }
    prefix_ += format(cup_, 0, 0);
}

void TerminalScreen::show_size_message() {
    if (message_shown_) return;
    clear_terminal();
    char text[96];
    // 80x24 is what the screen needs (less one blank row), so that is what is asked for.
    int n = std::snprintf(text, sizeof text, "Please make the terminal at least %dx%d (it is %dx%d).",
                          machine::k_screen_cols, machine::k_screen_rows - 1, columns_, lines_);
    int row = lines_ / 2;
    // Not into the last cell of the bottom row, where the terminal may scroll.
    int room = columns_ - (row == lines_ - 1 ? 1 : 0);
    prefix_ += format(cup_, row, 0);
    prefix_.append(text, size_t(std::clamp(std::min(n, room), 0, int(sizeof text) - 1)));
    cells_.begin_frame();
    write_frame();
    message_shown_ = true;
}

// On entry, after a stop and after a resize the frame after it draws every
// cell on a cleared terminal; every frame is one write.
void TerminalScreen::clear_if_needed() {
    if (!needs_clear_) return;
    clear_terminal();
    needs_clear_ = false;
}

void TerminalScreen::show_notice(const std::string& text) {
    if (!shows_screen()) return;
    constexpr uint8_t k_black_on_grey = 0x70;
    clear_if_needed();
    std::string line(1, ' ');
    line += utf8_to_cp437_text(text);
    cells_.begin_frame();
    for (int c = 1; c <= machine::k_screen_cols; ++c) {
        size_t i = size_t(c - 1);
        cells_.put(terminal_row(machine::k_screen_rows), left_ + c - 1, uint8_t(i < line.size() ? line[i] : ' '),
                   k_black_on_grey);
    }
    write_frame();
    notice_up_ = true;
    notice_until_ = std::chrono::steady_clock::now() + k_notice_lasts;
}

// The screen row that the terminal's bottom row shows, which a notice covers.
int TerminalScreen::notice_row() const {
    return left_out_ == machine::k_screen_rows ? machine::k_screen_rows - 1 : machine::k_screen_rows;
}

bool TerminalScreen::notice_over() const {
    return notice_up_ && std::chrono::steady_clock::now() >= notice_until_;
}

int TerminalScreen::notice_ms_left() const {
    if (!notice_up_) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(notice_until_ - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(left.count(), 0));
}

// While a notice stands, the row under it is drawn only once the program
// changes it (the program's word wins) or the notice's time is over.
bool TerminalScreen::keep_notice(int row, const uint8_t* now) {
    if (!notice_up_ || row != notice_row()) return false;
    auto& drawn = drawn_rows_[size_t(row - 1)];
    bool& known = row_drawn_[size_t(row - 1)];
    if (!notice_over()) {
        if (!known) {
            // Not drawn before the notice came: what it covers is this.
            std::copy(now, now + drawn.size(), drawn.begin());
            known = true;
            return true;
        }
        if (std::equal(drawn.begin(), drawn.end(), now)) return true;
    }
    notice_up_ = false;
    known = false;  // the terminal shows the notice there, not the row
    return false;
}

void TerminalScreen::draw(const pc::Screen& screen) {
    if (!active_) return;
    if (!shows_screen()) {
        show_size_message();
        return;
    }
    clear_if_needed();
    int left_out = fits() ? 0 : row_to_leave_out(screen);
    if (left_out != left_out_) {
        forget_rows();  // rows move to other terminal rows, over the notice too
        notice_up_ = false;
    }
    left_out_ = left_out;
    cells_.begin_frame();
    for (int r = 1; r <= machine::k_screen_rows; ++r) {
        if (r == left_out_) continue;
        auto& drawn = drawn_rows_[size_t(r - 1)];
        const uint8_t* now = screen.row_cells(r);
        if (notice_up_ && keep_notice(r, now)) continue;
        bool known = row_drawn_[size_t(r - 1)];
        if (known && std::memcmp(now, drawn.data(), drawn.size()) == 0) continue;
        cells_.put_row(terminal_row(r), left_, now, known ? drawn.data() : nullptr, machine::k_screen_cols);
        std::memcpy(drawn.data(), now, drawn.size());
        row_drawn_[size_t(r - 1)] = true;
    }
    int row = screen.cursor_row(), col = screen.cursor_col();
    if (row >= 1 && row <= machine::k_screen_rows && col >= 1 && col <= machine::k_screen_cols)
        cells_.cursor(terminal_row(row), left_ + col - 1);
    write_frame();
}

}  // namespace host
