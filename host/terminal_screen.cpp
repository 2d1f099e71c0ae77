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

namespace {

// DOS numbers its colours blue = 1, red = 4; curses the other way round.
short curses_colour(int dos) {
    int low = dos & 7;
    int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
    return short(swapped | (dos & 8));
}

// With eight colours the 64 pairs do not all fit beside pair 0, so pair 0
// is made light grey on black, the commonest cell.
short pair8(int fg, int bg) {
    int index = bg * 8 + fg;
    if (index == 7) return 0;
    return short(index < 7 ? index + 1 : index);
}

std::string capability(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

}  // namespace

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
        set_up_colours();
    } else {
        reset_prog_mode();
    }
    active_ = true;
    signals::set_leave_bytes(capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup"));
    resized();
    return true;
}

void CursesScreen::leave() {
    if (!active_) return;
    endwin();
    std::fflush(stdout);
    active_ = false;
    signals::clear_leave_bytes();
    signals::set_modes_changed(false);
}

void CursesScreen::resume() {
    if (!active_) return;
    endwin();  // what curses thinks is on the terminal is not; its next refresh starts afresh
}

void CursesScreen::set_up_colours() {
    if (!has_colors()) return;
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        colour16_ = true;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg) init_pair(short(1 + bg * 16 + fg), curses_colour(fg), curses_colour(bg));
        return;
    }
    if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        colour8_ = true;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg) {
                short pair = pair8(fg, bg);
                if (pair) init_pair(pair, curses_colour(fg), curses_colour(bg));
            }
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

void CursesScreen::invalidate() {
    for (Cell& c : shown_) c.valid = false;
}

void CursesScreen::resized() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resize_term(ws.ws_row, ws.ws_col);
    top_ = fits() ? (LINES - pc::k_screen_rows) / 2 : 0;
    left_ = fits() || fits_but_a_row() ? (COLS - pc::k_screen_cols) / 2 : 0;
    left_out_ = 0;
    invalidate();
    message_shown_ = false;
    clearok(curscr, TRUE);
    erase();
}

void CursesScreen::show_size_message() {
    if (message_shown_) return;
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Please make the terminal at least 80x25 (it is %dx%d).", COLS, LINES);
    mvaddnstr(LINES / 2, 0, text, COLS);
    refresh();
    message_shown_ = true;
}

void CursesScreen::put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colour16_) {
        pair = short(1 + bg * 16 + fg);
    } else if (colour8_) {
        pair = pair8(fg & 7, bg);
        if (fg & 8) a |= A_BOLD;
    } else {
        // No colours: what stands on a background is the highlight.
        if (bg != 0) a |= A_REVERSE;
        if (fg & 8) a |= A_BOLD;
    }
    wchar_t text[2] = {wchar_t(cp437_to_unicode(ch)), 0};
    cchar_t cell;
    setcchar(&cell, text, a, pair, nullptr);
    mvadd_wch(terminal_row(row), left_ + col - 1, &cell);
}

void CursesScreen::show_notice(const std::string& text) {
    if (!shows_screen()) return;
    constexpr uint8_t k_black_on_grey = 0x70;
    std::string line = " " + utf8_to_cp437_text(text);
    for (int c = 1; c <= pc::k_screen_cols; ++c) {
        size_t i = size_t(c - 1);
        put_cell(pc::k_screen_rows, c, uint8_t(i < line.size() ? line[i] : ' '), k_black_on_grey);
        shown_[size_t((pc::k_screen_rows - 1) * pc::k_screen_cols + (c - 1))].valid = false;
    }
    refresh();
}

void CursesScreen::draw(const pc::Screen& screen) {
    if (!active_) return;
    if (!shows_screen()) {
        show_size_message();
        return;
    }
    int left_out = fits() ? 0 : row_to_leave_out(screen);
    if (left_out != left_out_) {
        left_out_ = left_out;
        invalidate();  // rows move: every one is drawn at its new place
    }
    for (int r = 1; r <= pc::k_screen_rows; ++r) {
        if (r == left_out_) continue;
        for (int c = 1; c <= pc::k_screen_cols; ++c) {
            Cell& shown = shown_[size_t((r - 1) * pc::k_screen_cols + (c - 1))];
            uint8_t ch = screen.char_at(r, c);
            uint8_t attr = screen.attr_at(r, c);
            if (shown.valid && shown.ch == ch && shown.attr == attr) continue;
            put_cell(r, c, ch, attr);
            shown = Cell{ch, attr, true};
        }
    }
    int row = screen.cursor_row(), col = screen.cursor_col();
    if (row >= 1 && row <= pc::k_screen_rows && col >= 1 && col <= pc::k_screen_cols)
        move(terminal_row(row), left_ + col - 1);
    refresh();
}

}  // namespace host
