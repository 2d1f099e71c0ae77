#include "host/terminal_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <algorithm>
#include <cstdio>

#include "host/cp437.h"
#include "host/terminal_signals.h"

namespace host {

CursesScreen::~CursesScreen() {
    leave();
    if (term_) delscreen(static_cast<SCREEN*>(term_));
}

bool CursesScreen::enter() {
    if (active_) return true;
    signals::set_modes_changed(true);
    if (!term_) {
        // Asked first, as a newterm that fails leaves memory behind.
        int found = 0;
        if (setupterm(nullptr, fileno(stdout), &found) != OK) {
            signals::set_modes_changed(false);
            return false;
        }
        del_curterm(cur_term);
        // The terminal's own size, not a LINES or COLUMNS left in the
        // environment. Not use_env(FALSE): that takes the size from the
        // terminal's description, and those of the Linux console and its
        // kind give none, so that curses refuses them.
        use_tioctl(TRUE);
        SCREEN* s = newterm(nullptr, stdout, stdin);
        if (!s) {
            signals::set_modes_changed(false);
            return false;
        }
        term_ = s;
        set_term(s);
        raw();
        noecho();
        nonl();
        set_escdelay(25);
        intrflush(stdscr, FALSE);
        depth_ = colour_depth();
    } else {
        reset_prog_mode();
    }
    active_ = true;
    signals::set_leave_bytes(terminal_string("sgr0") + terminal_string("cnorm") + terminal_string("rmkx") +
                              terminal_string("rmcup"));
    resized();
    return true;
}

// Curses believes the attributes it set last are on: back to plain before
// it writes, or it would clear the terminal in the colours of the last cell.
void CursesScreen::hand_to_curses() {
    cells_.begin_frame();
    cells_.end_in_plain();
    write_frame();
}

void CursesScreen::leave() {
    if (!active_) return;
    hand_to_curses();
    endwin();
    cells_.forget();
    forget_rows();
    std::fflush(stdout);
    active_ = false;
    signals::clear_leave_bytes();
    signals::set_modes_changed(false);
}

void CursesScreen::resume() {
    if (!active_) return;
    endwin();  // what curses thinks is on the terminal is not; its next refresh starts afresh
    cells_.forget();
    forget_rows();
}

// Colours as the description gives them; with eight, bright is bold.
ColourDepth CursesScreen::colour_depth() {
    if (!has_colors()) return ColourDepth::none;
    int colours = tigetnum(const_cast<char*>("colors"));
    if (colours >= 16) return ColourDepth::sixteen;
    return colours >= 8 ? ColourDepth::eight : ColourDepth::none;
}

void CursesScreen::write_frame() {
    const std::string& bytes = cells_.frame();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;  // a terminal gone takes nothing more
        done += size_t(n);
    }
}

bool CursesScreen::fits() const { return LINES >= pc::k_screen_rows && COLS >= pc::k_screen_cols; }

// The commonest terminal size, 80x24, is one row short: the screen is shown
// without one of its rows.
bool CursesScreen::fits_but_a_row() const {
    return !fits() && LINES >= pc::k_screen_rows - 1 && COLS >= pc::k_screen_cols;
}

bool CursesScreen::shows_screen() const { return active_ && (fits() || fits_but_a_row()); }

namespace {

bool row_is_blank(const pc::Screen& screen, int row) {
    for (int c = 1; c <= pc::k_screen_cols; ++c) {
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
int CursesScreen::row_to_leave_out(const pc::Screen& screen) const {
    if (left_out_ != 0 && row_is_blank(screen, left_out_)) return left_out_;
    for (int r = 1; r <= pc::k_screen_rows; ++r)
        if (row_is_blank(screen, r)) return r;
    return 1;
}

// The terminal row a screen row is shown on: those below the row left out
// move up one. The row left out itself gives the place of the one after it.
int CursesScreen::terminal_row(int row) const {
    int shown = left_out_ != 0 && row > left_out_ ? row - 1 : row;
    return top_ + std::min(shown, LINES) - 1;
}

void CursesScreen::resized() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    top_ = fits() ? (LINES - pc::k_screen_rows) / 2 : 0;
    left_ = fits() || fits_but_a_row() ? (COLS - pc::k_screen_cols) / 2 : 0;
    left_out_ = 0;
    message_shown_ = false;
    cells_.set_up(depth_, LINES, COLS);
    needs_clear_ = true;
}

void CursesScreen::show_size_message() {
    if (message_shown_) return;
    hand_to_curses();
    clearok(curscr, TRUE);
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Please make the terminal at least 80x25 (it is %dx%d).", COLS, LINES);
    mvaddnstr(LINES / 2, 0, text, COLS);
    refresh();
    message_shown_ = true;
}

// Curses clears the terminal (and after a stop, takes it back) in a write of
// its own; every frame after that is one write of the cells that changed.
void CursesScreen::clear_if_needed() {
    if (!needs_clear_) return;
    hand_to_curses();
    clearok(curscr, TRUE);
    erase();
    refresh();
    cells_.forget();
    forget_rows();
    needs_clear_ = false;
}

void CursesScreen::show_notice(const std::string& text) {
    if (!shows_screen()) return;
    constexpr uint8_t k_black_on_grey = 0x70;
    clear_if_needed();
    std::string line(1, ' ');
    line += utf8_to_cp437_text(text);
    cells_.begin_frame();
    for (int c = 1; c <= pc::k_screen_cols; ++c) {
        size_t i = size_t(c - 1);
        cells_.put(terminal_row(pc::k_screen_rows), left_ + c - 1, uint8_t(i < line.size() ? line[i] : ' '),
                   k_black_on_grey);
    }
    row_drawn_[pc::k_screen_rows - 1] = false;
    write_frame();
}

void CursesScreen::draw(const pc::Screen& screen) {
    if (!active_) return;
    if (!shows_screen()) {
        show_size_message();
        return;
    }
    clear_if_needed();
    int left_out = fits() ? 0 : row_to_leave_out(screen);
    if (left_out != left_out_) forget_rows();  // rows move to other terminal rows
    left_out_ = left_out;
    cells_.begin_frame();
    for (int r = 1; r <= pc::k_screen_rows; ++r) {
        if (r == left_out_) continue;
        auto& drawn = drawn_rows_[size_t(r - 1)];
        std::array<uint8_t, pc::k_screen_cols * 2> now;
        screen.read_row(r, now.data());
        bool known = row_drawn_[size_t(r - 1)];
        if (known && now == drawn) continue;
        int row = terminal_row(r);
        for (size_t i = 0; i < now.size(); i += 2) {
            if (known && now[i] == drawn[i] && now[i + 1] == drawn[i + 1]) continue;
            cells_.put(row, left_ + int(i / 2), now[i], now[i + 1]);
        }
        drawn = now;
        row_drawn_[size_t(r - 1)] = true;
    }
    int row = screen.cursor_row(), col = screen.cursor_col();
    if (row >= 1 && row <= pc::k_screen_rows && col >= 1 && col <= pc::k_screen_cols)
        cells_.cursor(terminal_row(row), left_ + col - 1);
    write_frame();
}

}  // namespace host
