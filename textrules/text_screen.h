#pragma once
#include <stdint.h>

// The rules of the 80x25 text screen, written once for both machines: the
// text window, the colours, writing with wrap and scroll, clearing, the
// cursor, and DOS character output that keeps the colour of the cell it
// writes into. Each machine supplies only where the cells live, as a struct
// with read(row, col) -> character | attribute << 8 and write(row, col, cell);
// write ignores a cell off the screen. Rows and columns count from 1.
// Freestanding: no library beyond <stdint.h>, no exceptions, no virtuals.
namespace textrules {

constexpr int k_rows = 25;
constexpr int k_cols = 80;
constexpr uint8_t k_default_attr = 0x07;

struct TextState {
    int left = 1, top = 1, right = k_cols, bottom = k_rows;
    uint8_t attr = k_default_attr;
    int row = 1, col = 1;  // the cursor, on the screen
};

inline uint16_t make_cell(uint8_t ch, uint8_t attr) { return uint16_t(ch | (attr << 8)); }

template <class Cells>
void fill(Cells& cells, int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) cells.write(r, c, make_cell(' ', attr));
}

// A new video mode: the whole screen blank in light grey, full window.
template <class Cells>
void reset(Cells& cells, TextState& s) {
    s = TextState{};
    fill(cells, 1, 1, k_rows, k_cols, k_default_attr);
}

// Bad bounds are ignored; a new window puts the cursor at its corner.
inline void set_window(TextState& s, int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > k_cols || bottom > k_rows) return;
    if (left > right || top > bottom) return;
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    s.row = top;
    s.col = left;
}

// 0..15 the foreground; 16..31 (or +128) blink.
inline void set_text_color(TextState& s, int color) {
    bool blink = (color & 0x10) || (color & 0x80);
    s.attr = uint8_t((s.attr & 0x70) | (color & 0x0F) | (blink ? 0x80 : 0));
}

inline void set_text_background(TextState& s, int color) {
    s.attr = uint8_t((s.attr & 0x8F) | ((color & 0x07) << 4));
}

// Relative to the window; a place outside it is ignored.
inline void goto_xy(TextState& s, int x, int y) {
    int col = s.left + x - 1;
    int row = s.top + y - 1;
    if (x < 1 || y < 1 || col > s.right || row > s.bottom) return;
    s.col = col;
    s.row = row;
}

template <class Cells>
void clear_window(Cells& cells, TextState& s) {
    fill(cells, s.top, s.left, s.bottom, s.right, s.attr);
    s.row = s.top;
    s.col = s.left;
}

template <class Cells>
void scroll_up(Cells& cells, int left, int top, int right, int bottom, uint8_t attr) {
    for (int r = top; r < bottom; ++r)
        for (int c = left; c <= right; ++c) cells.write(r, c, cells.read(r + 1, c));
    for (int c = left; c <= right; ++c) cells.write(bottom, c, make_cell(' ', attr));
}

// One character of text at the cursor in the current colours, wrapping and
// scrolling inside the window; CR returns, LF goes down, BS steps back, BEL
// (sounded by the machine, if at all) leaves the screen alone.
template <class Cells>
void put_char(Cells& cells, TextState& s, uint8_t c) {
    switch (c) {
    case '\r':
        s.col = s.left;
        return;
    case '\n':
        ++s.row;
        break;
    case '\b':
        if (s.col > s.left) --s.col;
        return;
    case '\a':
        return;
    default:
        cells.write(s.row, s.col, make_cell(c, s.attr));
        if (++s.col > s.right) {
            s.col = s.left;
            ++s.row;
        }
        break;
    }
    if (s.row > s.bottom) {
        scroll_up(cells, s.left, s.top, s.right, s.bottom, s.attr);
        s.row = s.bottom;
    }
}

// The characters that put_char and put_console_char act on rather than write.
inline bool is_screen_control(uint8_t c) {
    constexpr uint16_t k_controls = 1u << 0 | 1u << '\a' | 1u << '\b' | 1u << '\n' | 1u << '\r';
    return c <= '\r' && ((k_controls >> c) & 1) != 0;
}

// How many cells put_char fills straight along the cursor's row, each
// character (not one of its controls) into the next in the current colours,
// before the one at the window's right edge, where the line wraps. A machine
// may write such a run at once.
inline int straight_room(const TextState& s) { return s.right - s.col; }

template <class Cells>
void write_text(Cells& cells, TextState& s, const char* text) {
    for (const char* p = text; *p != 0; ++p) put_char(cells, s, uint8_t(*p));
}

// DOS character output: the character goes into the cell at the cursor,
// which keeps its colour; the whole screen, not the window, wraps and
// scrolls, the new line taking the colour of the last cell.
// Whether put_console_char puts c into the cell at the cursor and steps to
// the next column, and nothing else: c is no control, and the cursor is not
// in the last column, where the line wraps.
inline bool console_char_straight(const TextState& s, uint8_t c) { return s.col < k_cols && !is_screen_control(c); }
// How many characters from the cursor on may go so, if none is a control.
inline int console_straight_room(const TextState& s) { return k_cols - s.col; }

template <class Cells>
void put_console_char(Cells& cells, TextState& s, uint8_t c) {
    switch (c) {
    case '\r':
        s.col = 1;
        break;
    case '\n':
        ++s.row;
        break;
    case '\b':
        if (s.col > 1) --s.col;
        break;
    case '\a':
        break;
    default:
        cells.write(s.row, s.col, make_cell(c, uint8_t(cells.read(s.row, s.col) >> 8)));
        if (++s.col > k_cols) {
            s.col = 1;
            ++s.row;
        }
        break;
    }
    if (s.row > k_rows) {
        scroll_up(cells, 1, 1, k_cols, k_rows, uint8_t(cells.read(k_rows, k_cols) >> 8));
        s.row = k_rows;
    }
}

}  // namespace textrules
