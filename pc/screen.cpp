#include "pc/screen.h"

#include "pc/machine.h"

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

int Screen::write_straight(const char* text) {
    int room = textrules::straight_room(state_);
    uint8_t* cells = memory_.own_bytes(cell_address(state_.row, state_.col));
    uint8_t attr = state_.attr;
    // The text is looked at once: each character, until a control (the
    // terminating 0 is one), goes into its cell as it is found.
    int n = 0;
    for (; n < room; ++n) {
        uint8_t c = uint8_t(text[n]);
        if (textrules::is_screen_control(c)) break;
        cells[2 * n] = c;
        cells[2 * n + 1] = attr;
    }
    if (n == 0) return 0;
    state_.col += n;
    ++changes_;
    return n;
}

std::string Screen::row_text(int row) const { return text_at(row, 1, machine::k_screen_cols); }

std::string Screen::text_at(int row, int col, int len) const {
    std::string out;
    for (int i = 0; i < len && col + i <= machine::k_screen_cols; ++i) out += char(char_at(row, col + i));
    return out;
}

// A character by the rules: a control, or one at the row's end.
void Screen::put_console_char(uint8_t c) {
    Cells cells{*this};
    textrules::put_console_char(cells, state_, c);
}

// A straight run goes into its cells' characters in one pass; the rest by
// the rules, a character at a time.
void Screen::write_console_text(const char* bytes, int count) {
    for (int i = 0; i < count;) {
        int room = textrules::console_straight_room(state_);
        uint8_t* cells = memory_.own_bytes(cell_address(state_.row, state_.col));
        int n = 0;
        for (; n < room && i + n < count; ++n) {
            uint8_t c = uint8_t(bytes[i + n]);
            if (textrules::is_screen_control(c)) break;
            cells[2 * n] = c;
        }
        if (n > 0) {
            state_.col += n;
            ++changes_;
            i += n;
            continue;
        }
        // A control, or the row's last column: by the rules.
        put_console_char(uint8_t(bytes[i++]));
    }
    frontend_.screen_event(ScreenEvent::console_output, *this);
}

}  // namespace pc

namespace machine {

int screen_video_mode(Machine& m) { return m.screen().video_mode(); }

void screen_set_video_mode(Machine& m, int mode) {
    pc::Screen& screen = m.screen();
    screen.set_mode(mode);
    pc::Screen::Cells cells = screen.cells();
    textrules::reset(cells, screen.text());
    screen.changed(pc::ScreenEvent::video_mode_set);
}

void screen_set_window(Machine& m, int left, int top, int right, int bottom) {
    textrules::set_window(m.screen().text(), left, top, right, bottom);
}

void screen_set_text_color(Machine& m, int color) { textrules::set_text_color(m.screen().text(), color); }

void screen_set_text_background(Machine& m, int color) { textrules::set_text_background(m.screen().text(), color); }

void screen_goto_xy(Machine& m, int x, int y) { textrules::goto_xy(m.screen().text(), x, y); }

void screen_clear_window(Machine& m) {
    pc::Screen& screen = m.screen();
    pc::Screen::Cells cells = screen.cells();
    textrules::clear_window(cells, screen.text());
    screen.changed(pc::ScreenEvent::cleared);
}

// CR returns, LF goes down, BS steps back, BEL sounds. What goes straight
// along a row is written as a run, the rest a character at a time by the
// rules: a program's line is a run or two.
void screen_write(Machine& m, const char* text) {
    pc::Screen& screen = m.screen();
    pc::Screen::Cells cells = screen.cells();
    textrules::TextState& s = screen.text();
    for (const char* p = text; *p != 0;) {
        int n = screen.write_straight(p);
        if (n > 0) {
            p += n;
            continue;
        }
        textrules::put_char(cells, s, uint8_t(*p++));
    }
    screen.changed(pc::ScreenEvent::text_written);
}

}  // namespace machine
