// The 80x25 text screen: cells written straight into video memory at
// B800:0000 by the shared screen rules. The cursor is the BIOS's, which DOS
// character output moves too, so it is read before and set after each use.
#include "realpc/real_machine.h"

namespace machine {

namespace {

constexpr uint16_t k_video_segment = 0xB800;

uint16_t cell_offset(int row, int col) { return uint16_t(((row - 1) * k_screen_cols + (col - 1)) * 2); }

struct VideoCells {
    uint16_t read(int row, int col) const { return dosrt::far_read16(k_video_segment, cell_offset(row, col)); }
    void write(int row, int col, uint16_t cell) {
        if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols) return;
        dosrt::far_write16(k_video_segment, cell_offset(row, col), cell);
    }
};

void read_cursor(textrules::TextState& s) {
    dosrt::IntRegs r;
    r.ax = 0x0300;
    r.bx = 0;  // page 0
    dosrt_int10(&r);
    s.row = (r.dx >> 8) + 1;
    s.col = (r.dx & 0xFF) + 1;
}

void set_cursor(const textrules::TextState& s) {
    dosrt::IntRegs r;
    r.ax = 0x0200;
    r.bx = 0;
    r.dx = uint16_t(((s.row - 1) << 8) | (s.col - 1));
    dosrt_int10(&r);
}

}  // namespace

int screen_video_mode(Machine&) {
    dosrt::IntRegs r;
    r.ax = 0x0F00;
    dosrt_int10(&r);
    return r.ax & 0x7F;
}

void screen_set_video_mode(Machine& m, int mode) {
    dosrt::IntRegs r;
    r.ax = uint16_t(mode & 0xFF);
    dosrt_int10(&r);
    VideoCells cells;
    textrules::reset(cells, m.text);
    set_cursor(m.text);
}

void screen_set_window(Machine& m, int left, int top, int right, int bottom) {
    read_cursor(m.text);
    textrules::set_window(m.text, left, top, right, bottom);
    set_cursor(m.text);
}

void screen_set_text_color(Machine& m, int color) { textrules::set_text_color(m.text, color); }

void screen_set_text_background(Machine& m, int color) { textrules::set_text_background(m.text, color); }

void screen_goto_xy(Machine& m, int x, int y) {
    read_cursor(m.text);
    textrules::goto_xy(m.text, x, y);
    set_cursor(m.text);
}

void screen_clear_window(Machine& m) {
    VideoCells cells;
    textrules::clear_window(cells, m.text);
    set_cursor(m.text);
}

void screen_write(Machine& m, const char* text) {
    read_cursor(m.text);
    VideoCells cells;
    textrules::write_text(cells, m.text, text);
    set_cursor(m.text);
}

}  // namespace machine
