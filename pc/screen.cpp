#include "pc/screen.h"

namespace pc {

static_assert(textrules::k_rows == machine::k_screen_rows && textrules::k_cols == machine::k_screen_cols);

Screen::Screen(Memory& memory, Frontend& frontend, int start_mode)
    : memory_(memory), frontend_(frontend), mode_(start_mode) {
    Cells cells{*this};
    textrules::fill(cells, 1, 1, machine::k_screen_rows, machine::k_screen_cols, textrules::k_default_attr);
}

void Screen::set_cell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > machine::k_screen_rows || col < 1 || col > machine::k_screen_cols) return;
    memory_.write8(cell_address(row, col), ch);
    memory_.write8(cell_address(row, col) + 1, attr);
    ++changes_;
}

std::string Screen::row_text(int row) const { return text_at(row, 1, machine::k_screen_cols); }

std::string Screen::text_at(int row, int col, int len) const {
    std::string out;
    for (int i = 0; i < len && col + i <= machine::k_screen_cols; ++i) out += char(char_at(row, col + i));
    return out;
}

void Screen::set_video_mode(int mode) {
    mode_ = mode;
    Cells cells{*this};
    textrules::reset(cells, state_);
    frontend_.screen_event(ScreenEvent::video_mode_set, *this);
}

void Screen::set_window(int left, int top, int right, int bottom) {
    textrules::set_window(state_, left, top, right, bottom);
}

void Screen::set_text_color(int color) { textrules::set_text_color(state_, color); }

void Screen::set_text_background(int color) { textrules::set_text_background(state_, color); }

void Screen::goto_xy(int x, int y) { textrules::goto_xy(state_, x, y); }

void Screen::clear_window() {
    Cells cells{*this};
    textrules::clear_window(cells, state_);
    frontend_.screen_event(ScreenEvent::cleared, *this);
}

void Screen::write_text(const char* text) {
    Cells cells{*this};
    textrules::write_text(cells, state_, text);
    frontend_.screen_event(ScreenEvent::text_written, *this);
}

void Screen::write_console_char(char ch) {
    Cells cells{*this};
    textrules::put_console_char(cells, state_, uint8_t(ch));
    frontend_.screen_event(ScreenEvent::console_output, *this);
}

}  // namespace pc
