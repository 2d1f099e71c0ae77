// The 80x25 text screen: cells written straight into video memory at
// B800:0000 with the window and colour rules of the emulated screen. The
// cursor is the BIOS's, which DOS character output moves too.
#include "realpc/real_machine.h"

namespace pc {

namespace {

constexpr uint16_t k_video_segment = 0xB800;

uint16_t cell_offset(int row, int col) { return uint16_t(((row - 1) * k_screen_cols + (col - 1)) * 2); }

void set_cell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols) return;
    ::far_write16(k_video_segment, cell_offset(row, col), uint16_t(ch | (attr << 8)));
}

uint16_t cell(int row, int col) { return ::far_read16(k_video_segment, cell_offset(row, col)); }

struct Cursor {
    int row;
    int col;
};

Cursor read_cursor() {
    IntRegs r;
    r.ax = 0x0300;
    r.bx = 0;  // page 0
    dosrt_int10(&r);
    return Cursor{(r.dx >> 8) + 1, (r.dx & 0xFF) + 1};
}

void set_cursor(int row, int col) {
    IntRegs r;
    r.ax = 0x0200;
    r.bx = 0;
    r.dx = uint16_t(((row - 1) << 8) | (col - 1));
    dosrt_int10(&r);
}

void scroll_up(const Machine& m) {
    for (int r = m.top; r < m.bottom; ++r) {
        for (int c = m.left; c <= m.right; ++c) ::far_write16(k_video_segment, cell_offset(r, c), cell(r + 1, c));
    }
    for (int c = m.left; c <= m.right; ++c) set_cell(m.bottom, c, ' ', m.attr);
}

void fill(int top, int left, int bottom, int right, uint8_t attr) {
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) set_cell(r, c, ' ', attr);
    }
}

}  // namespace

int screen_video_mode(Machine&) {
    IntRegs r;
    r.ax = 0x0F00;
    dosrt_int10(&r);
    return r.ax & 0x7F;
}

void screen_set_video_mode(Machine& m, int mode) {
    IntRegs r;
    r.ax = uint16_t(mode & 0xFF);
    dosrt_int10(&r);
    m.left = m.top = 1;
    m.right = k_screen_cols;
    m.bottom = k_screen_rows;
    m.attr = 0x07;
    fill(1, 1, k_screen_rows, k_screen_cols, 0x07);
    set_cursor(1, 1);
}

void screen_set_window(Machine& m, int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > k_screen_cols || bottom > k_screen_rows) return;
    if (left > right || top > bottom) return;
    m.left = left;
    m.top = top;
    m.right = right;
    m.bottom = bottom;
    set_cursor(top, left);
}

void screen_set_text_color(Machine& m, int color) {
    bool blink = (color & 0x10) || (color & 0x80);
    m.attr = uint8_t((m.attr & 0x70) | (color & 0x0F) | (blink ? 0x80 : 0));
}

void screen_set_text_background(Machine& m, int color) { m.attr = uint8_t((m.attr & 0x8F) | ((color & 0x07) << 4)); }

void screen_goto_xy(Machine& m, int x, int y) {
    int col = m.left + x - 1;
    int row = m.top + y - 1;
    if (x < 1 || y < 1 || col > m.right || row > m.bottom) return;
    set_cursor(row, col);
}

void screen_clear_window(Machine& m) {
    fill(m.top, m.left, m.bottom, m.right, m.attr);
    set_cursor(m.top, m.left);
}

void screen_write(Machine& m, const char* text) {
    Cursor at = read_cursor();
    for (const char* p = text; *p != 0; ++p) {
        auto c = uint8_t(*p);
        switch (c) {
        case '\r':
            at.col = m.left;
            continue;
        case '\n':
            ++at.row;
            break;
        case '\b':
            if (at.col > m.left) --at.col;
            continue;
        case '\a':
            continue;
        default:
            set_cell(at.row, at.col, c, m.attr);
            if (++at.col > m.right) {
                at.col = m.left;
                ++at.row;
            }
            break;
        }
        if (at.row > m.bottom) {
            scroll_up(m);
            at.row = m.bottom;
        }
    }
    set_cursor(at.row, at.col);
}

}  // namespace pc
