#pragma once
#include <cstdint>
#include <string>

#include "machine/console.h"
#include "pc/frontend.h"
#include "pc/memory.h"
#include "textrules/text_screen.h"

namespace pc {

constexpr uint32_t k_video_memory = 0xB8000;

// The 80x25 text screen: cells of character and attribute in video memory at
// B800:0000, a text window, the current colours and one cursor. The C
// library's console functions are the seam's screen_ functions (machine/
// console.h), defined beside this over its text state and cells. Rows and
// columns are counted from 1.
class Screen {
public:
    Screen(Memory& memory, Frontend& frontend, int start_mode);

    int video_mode() const { return mode_; }

    int window_left() const { return state_.left; }
    int window_top() const { return state_.top; }
    int window_right() const { return state_.right; }
    int window_bottom() const { return state_.bottom; }

    uint8_t text_attr() const { return state_.attr; }

    int where_x() const { return state_.col - state_.left + 1; }
    int where_y() const { return state_.row - state_.top + 1; }
    int cursor_col() const { return state_.col; }  // screen column, from 1
    int cursor_row() const { return state_.row; }

    // DOS character output: the character goes into the cell at the cursor,
    // which keeps its colour; the whole screen scrolls at the bottom.
    // Inline: a program's box characters come this way one by one.
    void write_console_char(char c) {
        uint8_t ch = uint8_t(c);
        if (textrules::console_char_straight(state_, ch)) {
            // Where it goes straight on, the cell alone: it keeps its colour.
            memory_.write8(cell_address(state_.row, state_.col), ch);
            ++changes_;
            ++state_.col;
        } else {
            put_console_char(ch);
        }
        frontend_.screen_event(ScreenEvent::console_output, *this);
    }
    // The same for a run of bytes of standard output, told to the front end once.
    void write_console_text(const char* bytes, int count);

    uint8_t char_at(int row, int col) const { return memory_.read8(cell_address(row, col)); }
    uint8_t attr_at(int row, int col) const { return memory_.read8(cell_address(row, col) + 1); }
    void set_cell(int row, int col, uint8_t ch, uint8_t attr);
    // The characters from text that put_char writes straight along the
    // cursor's row, written at once; how many (0 when the first is not one).
    int write_straight(const char* text);
    // A row's 80 cells as stored, in video memory itself: character,
    // attribute, character ... Only on the program's thread, the one that
    // writes them, and only until it writes again.
    const uint8_t* row_cells(int row) const { return memory_.own_bytes(cell_address(row, 1)); }
    std::string row_text(int row) const;                  // 80 bytes, as stored
    std::string text_at(int row, int col, int len) const;
    // Counts every change, so a front end can tell whether to redraw.
    uint64_t change_count() const { return changes_; }

    // Where the shared screen rules find the cells: this screen's memory.
    struct Cells {
        Screen& screen;
        uint16_t read(int row, int col) const {
            return uint16_t(screen.char_at(row, col) | (screen.attr_at(row, col) << 8));
        }
        void write(int row, int col, uint16_t cell) {
            screen.set_cell(row, col, uint8_t(cell & 0xFF), uint8_t(cell >> 8));
        }
    };
    // What the seam's screen functions work on, and how they tell the front
    // end what they changed.
    Cells cells() { return Cells{*this}; }
    textrules::TextState& text() { return state_; }
    void set_mode(int mode) { mode_ = mode; }
    void changed(ScreenEvent event) { frontend_.screen_event(event, *this); }

private:
    void put_console_char(uint8_t c);  // by the rules, whatever c is
    uint32_t cell_address(int row, int col) const {
        return k_video_memory + uint32_t(((row - 1) * machine::k_screen_cols + (col - 1)) * 2);
    }

    Memory& memory_;
    Frontend& frontend_;
    int mode_;
    textrules::TextState state_;
    uint64_t changes_ = 0;
};

}  // namespace pc
