#include "pc/screen.h"

namespace pc {

Screen::Screen(Memory& memory, Frontend& frontend, int start_mode)
    : memory_(memory), frontend_(frontend), mode_(start_mode) {
    for (int r = 1; r <= k_screen_rows; ++r)
        for (int c = 1; c <= k_screen_cols; ++c) set_cell(r, c, ' ', 0x07);
}


void Screen::set_cell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > k_screen_rows || col < 1 || col > k_screen_cols) return;
    memory_.write8(cell_address(row, col), ch);
    memory_.write8(cell_address(row, col) + 1, attr);
    ++changes_;
}

std::string Screen::row_text(int row) const { return text_at(row, 1, k_screen_cols); }

std::string Screen::text_at(int row, int col, int len) const {
    std::string out;
    for (int i = 0; i < len && col + i <= k_screen_cols; ++i) out += char(char_at(row, col + i));
    return out;
}

void Screen::set_video_mode(int mode) {
    mode_ = mode;
    left_ = top_ = 1;
    right_ = k_screen_cols;
    bottom_ = k_screen_rows;
    attr_ = 0x07;
    for (int r = 1; r <= k_screen_rows; ++r)
        for (int c = 1; c <= k_screen_cols; ++c) set_cell(r, c, ' ', 0x07);
    row_ = col_ = 1;
    frontend_.screen_event(ScreenEvent::video_mode_set, *this);
}

void Screen::set_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > k_screen_cols || bottom > k_screen_rows) return;
    if (left > right || top > bottom) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    row_ = top_;
    col_ = left_;
}

void Screen::set_text_color(int color) {
    bool blink = (color & 0x10) || (color & 0x80);
    attr_ = uint8_t((attr_ & 0x70) | (color & 0x0F) | (blink ? 0x80 : 0));
}

void Screen::set_text_background(int color) {
    attr_ = uint8_t((attr_ & 0x8F) | ((color & 0x07) << 4));
}

void Screen::goto_xy(int x, int y) {
    int col = left_ + x - 1;
    int row = top_ + y - 1;
    if (x < 1 || y < 1 || col > right_ || row > bottom_) return;
    col_ = col;
    row_ = row;
}

void Screen::clear_window() {
    for (int r = top_; r <= bottom_; ++r)
        for (int c = left_; c <= right_; ++c) set_cell(r, c, ' ', attr_);
    row_ = top_;
    col_ = left_;
    frontend_.screen_event(ScreenEvent::cleared, *this);
}

void Screen::scroll_up(int left, int top, int right, int bottom, uint8_t attr) {
    for (int r = top; r < bottom; ++r)
        for (int c = left; c <= right; ++c) set_cell(r, c, char_at(r + 1, c), attr_at(r + 1, c));
    for (int c = left; c <= right; ++c) set_cell(bottom, c, ' ', attr);
}

void Screen::put_char_in_window(uint8_t c) {
    switch (c) {
    case '\r':
        col_ = left_;
        return;
    case '\n':
        ++row_;
        break;
    case '\b':
        if (col_ > left_) --col_;
        return;
    case '\a':
        return;
    default:
        set_cell(row_, col_, c, attr_);
        if (++col_ > right_) {
            col_ = left_;
            ++row_;
        }
        break;
    }
    if (row_ > bottom_) {
        scroll_up(left_, top_, right_, bottom_, attr_);
        row_ = bottom_;
    }
}

void Screen::write_text(const char* text) {
    for (const char* p = text; *p; ++p) put_char_in_window(uint8_t(*p));
    frontend_.screen_event(ScreenEvent::text_written, *this);
}

void Screen::write_console_char(char ch) {
    uint8_t c = uint8_t(ch);
    switch (c) {
    case '\r':
        col_ = 1;
        break;
    case '\n':
        ++row_;
        break;
    case '\b':
        if (col_ > 1) --col_;
        break;
    case '\a':
        break;
    default:
        set_cell(row_, col_, c, attr_at(row_, col_));
        if (++col_ > k_screen_cols) {
            col_ = 1;
            ++row_;
        }
        break;
    }
    if (row_ > k_screen_rows) {
        scroll_up(1, 1, k_screen_cols, k_screen_rows, attr_at(k_screen_rows, k_screen_cols));
        row_ = k_screen_rows;
    }
    frontend_.screen_event(ScreenEvent::console_output, *this);
}

}  // namespace pc
