#include "pc/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

namespace {

// Whether any of the eight bytes is below 14, where the screen's controls
// are: a borrow starts only at such a byte, so the answer is exact.
bool has_byte_below_14(uint64_t w) {
    constexpr uint64_t k_ones = 0x0101010101010101ull, k_highs = 0x8080808080808080ull;
    return ((w - 14 * k_ones) & ~w & k_highs) != 0;
}

// Four characters as four cells of character and attribute, in the order
// video memory holds them (character first).
uint64_t four_cells(uint32_t chars, uint64_t attrs) {
    uint64_t x = chars;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    x = (x | x << 8) & 0x00FF00FF00FF00FFull;
    return x | attrs;
}

// The characters from n up to end into their cells, until a control; where it stopped.
int put_chars(const char* text, uint8_t* cells, uint8_t attr, int n, int end) {
    for (; n < end; ++n) {
        uint8_t c = uint8_t(text[n]);
        if (textrules::is_screen_control(c)) break;
        cells[2 * n] = c;
        cells[2 * n + 1] = attr;
    }
    return n;
}

// From n on, eight characters at a time, then four, while none can be a
// control; the text holds at least len; where it got to.
int put_words(const char* text, uint8_t* cells, uint8_t attr, int n, int len) {
    uint64_t attrs = uint64_t(attr) * 0x0100010001000100ull;
    for (; n + 8 <= len; n += 8) {
        uint64_t chars;
        std::memcpy(&chars, text + n, sizeof chars);
        if (has_byte_below_14(chars)) return n;
        uint64_t low = four_cells(uint32_t(chars), attrs), high = four_cells(uint32_t(chars >> 32), attrs);
        std::memcpy(cells + 2 * n, &low, sizeof low);
        std::memcpy(cells + 2 * n + 8, &high, sizeof high);
    }
    if (n + 4 <= len) {
        uint32_t chars;
        std::memcpy(&chars, text + n, sizeof chars);
        // The high half blanks, which are no control.
        if (has_byte_below_14(uint64_t(chars) | 0x2020202000000000ull)) return n;
        uint64_t four = four_cells(chars, attrs);
        std::memcpy(cells + 2 * n, &four, sizeof four);
        n += 4;
    }
    return n;
}

}  // namespace

int Screen::write_straight(const char* text) {
    int room = textrules::straight_room(state_);
    uint8_t* cells = memory_.own_bytes(cell_address(state_.row, state_.col));
    uint8_t attr = state_.attr;
    // The text is read only up to its end (or the room), and each character
    // goes into its cell as it is found, until a control. A short text (a
    // character, a few blanks) a character at a time; the rest of a longer
    // one by words, once its length is known.
    constexpr int k_short = 3;
    int n = put_chars(text, cells, attr, 0, std::min(room, k_short));
    if (n == k_short && n < room && text[n] != 0) {
        int len = n + int(strnlen(text + n, size_t(room - n)));
        if constexpr (std::endian::native == std::endian::little) n = put_words(text, cells, attr, n, len);
        n = put_chars(text, cells, attr, n, len);
    }
    if (n <= 0) return 0;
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
        int room = textrules::k_cols - state_.col;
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
