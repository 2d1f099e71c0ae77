#include "host/terminal_cells.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "host/cp437.h"

namespace host {

namespace {

// Gaps this short between changed cells on a row are written over with what
// they already show when that is shorter than a move.
constexpr int k_longest_fill = 6;
constexpr size_t k_shortest_move = 3;
// The terminfo bits of attributes that cannot be combined with colours.
constexpr int k_ncv_blink = 8;
constexpr int k_ncv_bold = 32;

// A terminal string as it goes out: its padding ("$<5>"), which only slow
// serial lines needed, is dropped.
std::string without_padding(const char* s) {
    std::string out;
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end && *end != '>') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

const char* string_cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

}  // namespace

std::string terminal_string(const char* name) { return without_padding(string_cap(name)); }

namespace {

std::string formatted(const char* cap, int a) { return cap ? without_padding(tiparm(cap, a)) : std::string(); }
std::string formatted(const char* cap, int a, int b) { return cap ? without_padding(tiparm(cap, a, b)) : std::string(); }

// DOS numbers its colours blue = 1, red = 4; the ANSI order (setaf) the
// other way round. The older setf takes the DOS order as it is.
int ansi_colour(int dos) {
    int low = dos & 7;
    return ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2) | (dos & 8);
}

std::string colour_string(const char* ansi_cap, const char* dos_cap, int dos) {
    if (ansi_cap) return formatted(ansi_cap, ansi_colour(dos));
    return formatted(dos_cap, dos);
}

}  // namespace

void TerminalCells::set_up(ColourDepth depth, int height, int width) {
    depth_ = depth;
    lines_ = height;
    columns_ = width;
    sgr0_ = terminal_string("sgr0");
    bold_ = terminal_string("bold");
    blink_ = terminal_string("blink");
    reverse_ = terminal_string("rev");
    const char* cup = string_cap("cup");
    cup_ = cup ? cup : "";
    const char* hpa = string_cap("hpa");
    hpa_ = hpa ? hpa : "";
    corner_scrolls_ = tigetflag(const_cast<char*>("am")) == 1 && tigetflag(const_cast<char*>("xenl")) != 1;
    int ncv = tigetnum(const_cast<char*>("ncv"));
    no_colour_video_ = depth == ColourDepth::none || ncv < 0 ? 0 : ncv;
    const char* setaf = string_cap("setaf");
    const char* setf = string_cap("setf");
    const char* setab = string_cap("setab");
    const char* setb = string_cap("setb");
    int colours = depth == ColourDepth::sixteen ? 16 : depth == ColourDepth::eight ? 8 : 0;
    for (int c = 0; c < 16; ++c) fg_[size_t(c)] = c < colours ? colour_string(setaf, setf, c) : std::string();
    for (int c = 0; c < 8; ++c) bg_[size_t(c)] = c < colours ? colour_string(setab, setb, c) : std::string();
    for (int b = 0; b < 256; ++b) {
        glyphs_[size_t(b)].clear();
        append_utf8(glyphs_[size_t(b)], cp437_to_unicode(uint8_t(b)));
    }
    shown_.assign(size_t(height > 0 ? height : 0) * size_t(width > 0 ? width : 0), 0);
    for (Move& m : moves_) m.key = -1;
    forget();
}

void TerminalCells::forget() {
    for (uint32_t& c : shown_) c = 0;
    row_ = col_ = -1;
    pen_known_ = false;
}

TerminalCells::Look TerminalCells::look_of(uint8_t attr) const {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    Look l;
    l.blink = (attr & 0x80) != 0 && !blink_.empty() && (no_colour_video_ & k_ncv_blink) == 0;
    switch (depth_) {
    case ColourDepth::sixteen:
        l.fg = int8_t(fg);
        l.bg = int8_t(bg);
        break;
    case ColourDepth::eight:
        l.fg = int8_t(fg & 7);
        l.bg = int8_t(bg);
        l.bold = (fg & 8) != 0 && !bold_.empty() && (no_colour_video_ & k_ncv_bold) == 0;
        break;
    case ColourDepth::none:
        // No colours: what stands on a background is the highlight.
        l.reverse = bg != 0 && !reverse_.empty();
        l.bold = (fg & 8) != 0 && !bold_.empty();
        break;
    }
    return l;
}

// Only what differs: an attribute turned off takes a reset and all again.
void TerminalCells::switch_to(uint8_t attr) {
    if (pen_known_ && pen_ == attr) return;
    Look want = look_of(attr);
    if (!pen_known_ || (look_.bold && !want.bold) || (look_.blink && !want.blink) ||
        (look_.reverse && !want.reverse)) {
        out_ += sgr0_;
        look_ = Look{};
    }
    if (want.bold && !look_.bold) out_ += bold_;
    if (want.blink && !look_.blink) out_ += blink_;
    if (want.reverse && !look_.reverse) out_ += reverse_;
    if (want.fg >= 0 && want.fg != look_.fg) out_ += fg_[size_t(want.fg)];
    if (want.bg >= 0 && want.bg != look_.bg) out_ += bg_[size_t(want.bg)];
    look_ = want;
    pen_ = attr;
    pen_known_ = true;
}

const std::string& TerminalCells::move_string(int row, int col) {
    // Along the row (hpa) is a move of its own, kept apart from the absolute one.
    bool along = row == row_ && !hpa_.empty();
    int key = ((along ? 0 : row + 1) << 12) | col;
    Move& m = moves_[size_t((key * 31 + (key >> 12)) & 63)];
    if (m.key == key) return m.bytes;
    m.key = key;
    m.bytes = formatted(cup_.empty() ? nullptr : cup_.c_str(), row, col);
    if (along) {
        std::string across = formatted(hpa_.c_str(), col);
        if (across.size() < m.bytes.size()) m.bytes = across;
    }
    return m.bytes;
}

// Writes the cells from the cursor up to col again as they are, when all are
// known, in the attributes already on, and fewer bytes than the move.
bool TerminalCells::fill_to(int col, size_t move_bytes) {
    if (!pen_known_) return false;
    size_t bytes = 0;
    for (int c = col_; c < col; ++c) {
        uint32_t s = shown_[index(row_, c)];
        if ((s & k_known) == 0 || uint8_t(s >> 8) != pen_) return false;
        bytes += glyphs_[s & 0xFF].size();
    }
    if (bytes >= move_bytes) return false;
    for (int c = col_; c < col; ++c) out_ += glyphs_[shown_[index(row_, c)] & 0xFF];
    col_ = col;
    return true;
}

void TerminalCells::move_to(int row, int col) {
    if (row == row_ && col == col_) return;
    bool gap = row == row_ && col > col_ && col_ >= 0 && col - col_ <= k_longest_fill;
    // No move is shorter than three bytes: a gap that takes fewer is filled
    // without looking the move up.
    if (gap && fill_to(col, k_shortest_move)) return;
    const std::string& move = move_string(row, col);
    if (gap && fill_to(col, move.size())) return;
    out_ += move;
    row_ = row;
    col_ = col;
}

void TerminalCells::put(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 0 || col < 0 || row >= lines_ || col >= columns_) return;
    uint32_t value = k_known | uint32_t(attr) << 8 | ch;
    uint32_t& shown = shown_[index(row, col)];
    if (shown == value) return;
    shown = value;
    // There the terminal would scroll: the one cell left unwritten.
    if (corner_scrolls_ && row == lines_ - 1 && col == columns_ - 1) return;
    move_to(row, col);
    switch_to(attr);
    out_ += glyphs_[ch];
    // After the last column the cursor waits to wrap, or has: unknown.
    col_ = col + 1 < columns_ ? col + 1 : -1;
    if (col_ < 0) row_ = -1;
}

void TerminalCells::cursor(int row, int col) {
    if (row < 0 || col < 0 || row >= lines_ || col >= columns_) return;
    move_to(row, col);
}

void TerminalCells::end_in_plain() {
    if (pen_known_ && look_.fg < 0 && look_.bg < 0 && !look_.bold && !look_.blink && !look_.reverse) return;
    out_ += sgr0_;
    look_ = Look{};
    pen_known_ = false;
}

}  // namespace host
