#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Cells on the terminal in its own escape strings: a frame says only what
// changed since the last (the cells, the moves between them, the attribute
// switches), built in memory to go out in one write. The strings come from
// the terminal's description curses has loaded, formatted once.
namespace host {

// A string of the terminal's description as it goes out (padding dropped);
// empty when the terminal has none.
std::string terminal_string(const char* name);

enum class ColourDepth { none, eight, sixteen };

class TerminalCells {
public:
    // For the terminal curses has set up, at its present size. Nothing on it
    // is known yet.
    void set_up(ColourDepth depth, int height, int width);
    // Someone else wrote to the terminal: its cells, cursor and attributes
    // are unknown until written again.
    void forget();

    void begin_frame() { out_.clear(); }
    // A cell at a terminal position (from 0), written only if the terminal
    // does not show it already. ch is a code page 437 byte; attr the PC's.
    void put(int row, int col, uint8_t ch, uint8_t attr);
    void cursor(int row, int col);
    // The frame's bytes: empty when nothing changed.
    const std::string& frame() const { return out_; }
    // The bytes that put the terminal back in plain attributes, for whoever
    // writes to it next; appended to the frame.
    void end_in_plain();

private:
    struct Look {
        bool bold = false, blink = false, reverse = false;
        int8_t fg = -1, bg = -1;  // a DOS colour; -1: the terminal's own
    };
    Look look_of(uint8_t attr) const;
    void switch_to(uint8_t attr);
    void move_to(int row, int col);
    bool fill_to(int col, size_t move_bytes);
    const std::string& move_string(int row, int col);
    size_t index(int row, int col) const { return size_t(row) * size_t(columns_) + size_t(col); }

    static constexpr uint32_t k_known = 0x10000;
    ColourDepth depth_ = ColourDepth::none;
    int lines_ = 0, columns_ = 0;
    bool corner_scrolls_ = false;  // writing the last cell scrolls the terminal
    int no_colour_video_ = 0;      // attributes that do not go with colours
    std::string sgr0_, bold_, blink_, reverse_, cup_, hpa_;
    std::array<std::string, 16> fg_{};
    std::array<std::string, 8> bg_{};
    std::array<std::string, 256> glyphs_{};
    // Moves formatted before, by where they go: a frame makes the same few
    // again and again, and formatting one costs more than the cells.
    struct Move {
        int key = -1;
        std::string bytes;
    };
    std::array<Move, 64> moves_{};
    std::vector<uint32_t> shown_;  // per terminal cell: k_known | attr << 8 | ch
    std::string out_;
    int row_ = -1, col_ = -1;  // where the next glyph lands; -1: unknown
    bool pen_known_ = false;
    uint8_t pen_ = 0;
    Look look_{};
};

}  // namespace host
