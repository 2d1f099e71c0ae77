#pragma once
// volume's slider screen after start-up at a volume, built from the screen's
// description once, for the unit tests (cells in video memory) and the
// end-to-end tests (cells in the terminal) alike. Rows 1-24 only: the notice
// line below is each test's own.
#include <cstdint>
#include <functional>
#include <string>

namespace support {

// Called for every cell of the window: screen row and column (from 1), the
// code page 437 character and the text attribute (background << 4 | foreground).
using PutCell = std::function<void(int row, int col, uint8_t ch, uint8_t attr)>;

inline void draw_expected_slider(int volume, const PutCell& put_cell) {
    constexpr int k_window_left = 8;  // the window is screen columns 8-28
    auto attr = [](int fg, int bg) { return uint8_t(bg << 4 | fg); };
    auto put = [&](int row, int col, uint8_t ch, uint8_t a) { put_cell(row, col + k_window_left - 1, ch, a); };
    auto text = [&](int row, int col, const std::string& s, uint8_t a) {
        for (size_t i = 0; i < s.size(); ++i) put(row, col + int(i), uint8_t(s[i]), a);
    };
    const uint8_t white_on_blue = attr(15, 1);
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 20; ++c) put(r, c, ' ', attr(1, 1));
    for (int c = 1; c <= 20; ++c) {
        put(1, c, 223, attr(0, 1));
        put(24, c, 220, attr(0, 1));
    }
    text(2, 3, " MASTER  VOLUME", white_on_blue);
    put(3, 2, 218, white_on_blue);
    put(20, 2, 192, white_on_blue);
    put(3, 19, 191, white_on_blue);
    put(20, 19, 217, white_on_blue);
    for (int c = 3; c <= 18; ++c) {
        put(3, c, 196, white_on_blue);
        put(20, c, 196, white_on_blue);
    }
    for (int r = 4; r <= 19; ++r) {
        put(r, 2, 179, white_on_blue);
        put(r, 19, 179, white_on_blue);
    }
    text(21, 3, " UP ARROW    +1", white_on_blue);
    text(22, 3, " DOWN ARROW  -1", white_on_blue);
    text(23, 3, " ESCAPE    exit", white_on_blue);
    for (int i = 0; i <= 15; ++i) {
        std::string number = std::to_string(i);
        text(19 - i, 7 - int(number.size()), number, white_on_blue);
        put(19 - i, 9, 196, white_on_blue);
        if (i < volume) text(19 - i, 13, "   ", attr(0, 7));
        else text(19 - i, 13, " \xB3 ", attr(0, 3));
    }
    text(19 - volume, 12, " \xC4\xC4\xC4 ", attr(15, 0));
}

}  // namespace support
