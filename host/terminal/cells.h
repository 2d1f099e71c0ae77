#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Cells on the terminal in its own escape strings: a frame says only what
// changed since the last (the cells, the moves between them, the attribute
// switches), built in memory to go out in one write. The strings come from
// the terminal's description the screen has loaded, formatted once.
namespace host {

// A string of the terminal's description as it goes out (padding dropped);
// empty when the terminal has none.
std::string terminal_string(const char* name);

enum class ColourDepth { none, eight, sixteen };

class TerminalCells {
public:
    // For the terminal the screen has set up, at its present size. Nothing on it
    // is known yet.
    void set_up(ColourDepth depth, int height, int width);
    // Someone else wrote to the terminal: its cells, cursor and attributes
    // are unknown until written again.
    void forget();

    void begin_frame() { out_.clear(); }
    // A cell at a terminal position (from 0), written only if the terminal
    // does not show it already. ch is a code page 437 byte; attr the PC's.
    // The common case is a few instructions: the cursor already there, the
    // attributes already on, a plain ASCII character.
    void put(int row, int col, uint8_t ch, uint8_t attr) {
        if (row != row_ || col != col_ || col < 0 || !pen_known_ || pen_ != attr || ch < 0x20 || ch >= 0x7F) {
            put_elsewhere(row, col, ch, attr);
            return;
        }
        size_t i = index(row, col);
        uint32_t value = k_known | uint32_t(attr) << 8 | ch;
        if (shown_[i] == value) return;
        if (i == corner_) {
            put_elsewhere(row, col, ch, attr);
            return;
        }
        shown_[i] = value;
        out_ += char(ch);
        // After the last column the cursor waits to wrap, or has: unknown.
        if (++col_ == columns_) row_ = col_ = -1;
    }
    // A row's cells from a terminal position: `cells` holds count pairs of
    // character and attribute; `before`, when not null, what the same cells
    // held at the last frame, so that only those that differ are put. A run
    // of plain cells in the attributes on costs a compare and a byte each.
    void put_row(int row, int col, const uint8_t* cells, const uint8_t* before, int count);
    void cursor(int row, int col);
    // The frame's bytes: empty when nothing changed.
    const std::string& frame() const { return out_; }
    // The bytes that put the terminal back in plain attributes, for whoever
    // writes to it next; appended to the frame.
    void end_in_plain();

private:
    // A parameterised string whose numbers go out in decimal at fixed places
    // (the cup and hpa of nearly every terminal), taken apart once so that a
    // move is put together without the library's formatter.
    struct Decimal {
        // Longer text than this around the numbers is left to the library.
        static constexpr size_t k_longest_text = 64;
        bool usable = false;
        int params = 0;
        std::string text[3];  // before, between and after the numbers
        int first = 0;        // the parameter (0 or 1) that comes first
        int add[2] = {0, 0};  // what the string adds to each (1 for %i)
        void learn(const char* cap, int count, int last_a, int last_b);
        void append(std::string& out, int a, int b) const;
        size_t size(int a, int b) const;  // of what append puts out
        // As append, from pieces made when first used: the number that
        // comes first with the text around it, and the second with the text
        // after it, by their value. A frame makes a move on every row it
        // changes, and on a screen the same few again and again.
        void put(std::string& out, int a, int b);
        struct Piece {
            uint8_t size = 0;  // 0: not made yet
            char bytes[23];
        };
        std::vector<Piece> pieces[2];
        const Piece* piece(int which, int value);  // null: not kept (too long, or off the terminal)
    };
    struct Look {
        bool bold = false, blink = false, reverse = false;
        int8_t fg = -1, bg = -1;  // a DOS colour; -1: the terminal's own
    };
    Look look_of(uint8_t attr) const;
    void switch_to(uint8_t attr);
    void put_elsewhere(int row, int col, uint8_t ch, uint8_t attr);
    int put_run(int row, int col, const uint8_t* cells, const uint8_t* before, int count);
    void move_to(int row, int col);
    size_t fill_bytes(int col);
    void fill_to(int col);
    void append_move(int row, int col);
    const std::string& cached_move(int row, int col, bool along);
    const std::string& colour(bool background, int colour);
    size_t index(int row, int col) const { return size_t(row) * size_t(columns_) + size_t(col); }

    static constexpr uint32_t k_known = 0x10000;
    static constexpr size_t k_no_fill = SIZE_MAX;
    ColourDepth depth_ = ColourDepth::none;
    int lines_ = 0, columns_ = 0;
    bool corner_scrolls_ = false;  // writing the last cell scrolls the terminal
    size_t corner_ = SIZE_MAX;     // that cell's index where it does
    int no_colour_video_ = 0;      // attributes that do not go with colours
    std::string sgr0_, bold_, blink_, reverse_, cup_, hpa_;
    Decimal cup_decimal_, hpa_decimal_;
    // Colours as the description gives them, formatted when first used:
    // a program shows a few of the 24.
    const char* setaf_ = nullptr;
    const char* setf_ = nullptr;
    const char* setab_ = nullptr;
    const char* setb_ = nullptr;
    int colours_ = 0;
    std::array<std::string, 16> fg_{};
    std::array<std::string, 8> bg_{};
    uint32_t colours_made_ = 0;  // bit c: fg_[c]; bit 16 + c: bg_[c]
    // A glyph's UTF-8 bytes, made when first shown; size 0: not yet.
    struct Glyph {
        char bytes[4] = {};
        uint8_t size = 0;
    };
    std::array<Glyph, 256> glyphs_{};
    const Glyph& glyph(uint8_t ch);
    // Moves formatted before, by where they go, for a terminal whose moves
    // are not plain decimal: formatting one costs more than the cells.
    struct Move {
        int key = -1;
        std::string bytes;
    };
    std::array<Move, 64> moves_{};
    Move& move_slot(int key);
    std::vector<uint32_t> shown_;  // per terminal cell: k_known | attr << 8 | ch
    std::string out_;
    int row_ = -1, col_ = -1;  // where the next glyph lands; -1: unknown
    bool pen_known_ = false;
    uint8_t pen_ = 0;
    Look look_{};
};

}  // namespace host
