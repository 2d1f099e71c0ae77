/*
 * Checks the text screen through the two ways a program writes to it: the window-bound screen
 * calls, which use the current text colours, and DOS console output, which keeps each cell's
 * colour and ignores the window. Screen cells are addressed from 1 as row then column, while
 * screen_goto_xy takes column then row, counted from the window's corner. The last test runs the
 * same calls on a machine and on a plain model driven by textrules, then compares every cell and
 * the cursor.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/test_machine.h"
#include "textrules/text_screen.h"

namespace {

using support::TestMachine;

class ScreenTest : public ::testing::Test {
protected:
    TestMachine t;
    // Declared after t because it is bound to t's screen, and members are initialised in the order
    // of declaration.
    pc::Screen& screen = t.machine.screen();
};

TEST_F(ScreenTest, WindowBoundsOutsideTheScreenAreIgnored) {
    struct Case {
        int l, t, r, b;
        bool taken;
    };
    const Case cases[] = {
        {10, 5, 70, 20, true}, {1, 1, 80, 25, true}, {5, 5, 5, 5, true},   {0, 5, 70, 20, false},
        {10, 0, 70, 20, false}, {10, 5, 81, 20, false}, {10, 5, 70, 26, false}, {50, 5, 40, 20, false},
        {10, 20, 70, 5, false},
    };
    for (const auto& c : cases) {
        // Each case starts from this known window, so a refused call can be told by finding 2, 3,
        // 60, 22 still in place. A call with one bad edge must change none of the four.
        machine::screen_set_window(t.machine, 2, 3, 60, 22);
        machine::screen_set_window(t.machine, c.l, c.t, c.r, c.b);
        if (c.taken) {
            EXPECT_EQ(screen.window_left(), c.l);
            EXPECT_EQ(screen.window_bottom(), c.b);
            EXPECT_EQ(screen.cursor_col(), c.l);  // the cursor goes to the window's corner
            EXPECT_EQ(screen.cursor_row(), c.t);
        } else {
            EXPECT_EQ(screen.window_left(), 2) << c.l << "," << c.t << "," << c.r << "," << c.b;
            EXPECT_EQ(screen.window_top(), 3);
            EXPECT_EQ(screen.window_right(), 60);
            EXPECT_EQ(screen.window_bottom(), 22);
        }
    }
}

TEST_F(ScreenTest, CursorPositionsAreRelativeToTheWindow) {
    machine::screen_set_window(t.machine, 11, 6, 30, 10);
    // The window's corner counts as 1,1, so column 3 is 11 + 3 - 1 = 13 and row 2 is 6 + 2 - 1 =
    // 7.
    machine::screen_goto_xy(t.machine, 3, 2);
    EXPECT_EQ(screen.cursor_col(), 13);
    EXPECT_EQ(screen.cursor_row(), 7);
    EXPECT_EQ(screen.where_x(), 3);
    EXPECT_EQ(screen.where_y(), 2);
    machine::screen_goto_xy(t.machine, 21, 1);  // past the window's right edge: ignored
    // The window has 20 columns and 5 rows, so row 6 is past its bottom, and column 0 below is
    // before its first. Neither is clamped to the edge: the cursor stays where it was.
    machine::screen_goto_xy(t.machine, 1, 6);
    machine::screen_goto_xy(t.machine, 0, 1);
    EXPECT_EQ(screen.where_x(), 3);
    EXPECT_EQ(screen.where_y(), 2);
    machine::screen_write(t.machine, "hi");
    EXPECT_EQ(screen.text_at(7, 13, 2), "hi");
}

TEST_F(ScreenTest, TextWrapsAndScrollsInsideTheWindowOnly) {
    screen.set_cell(5, 10, '#', 0x07);  // just outside the window, above it
    screen.set_cell(6, 15, '#', 0x07);  // beside it
    machine::screen_set_window(t.machine, 10, 6, 14, 7);    // 5 columns, 2 rows
    machine::screen_set_text_color(t.machine, 14);
    machine::screen_set_text_background(t.machine, 1);
    machine::screen_write(t.machine, "abcdefgh");
    EXPECT_EQ(screen.text_at(6, 10, 5), "abcde");
    EXPECT_EQ(screen.text_at(7, 10, 3), "fgh");
    // The cursor stands after "fgh", so "ij" completes the row, the window moves up one line, and
    // "kl" begins the new bottom row.
    machine::screen_write(t.machine, "ijkl");  // filling row 7 wraps past the bottom: the window scrolls
    EXPECT_EQ(screen.text_at(6, 10, 5), "fghij");
    EXPECT_EQ(screen.text_at(7, 10, 5), "kl   ");
    EXPECT_EQ(screen.attr_at(7, 14), 0x1E);  // the new line is blank in the current colours
    EXPECT_EQ(screen.char_at(5, 10), '#');
    EXPECT_EQ(screen.char_at(6, 15), '#');
    EXPECT_EQ(screen.attr_at(6, 10), 0x1E);
}

TEST_F(ScreenTest, ColoursAndBlink) {
    struct Case {
        int color, background;
        uint8_t attr;
    };
    // The low four bits of the colour are the foreground, and a value with any higher bit set,
    // such as 28 or 138, gives blink in bit 7. The background keeps three bits, so 9 becomes 1 and
    // cannot switch blink on: 7 on 9 gives 0x17.
    const Case cases[] = {
        {15, 0, 0x0F}, {14, 1, 0x1E}, {3, 7, 0x73}, {16 + 12, 0, 0x8C}, {128 + 10, 2, 0xAA}, {7, 9, 0x17},
    };
    for (const auto& c : cases) {
        machine::screen_set_text_color(t.machine, c.color);
        machine::screen_set_text_background(t.machine, c.background);
        EXPECT_EQ(screen.text_attr(), c.attr) << c.color << " on " << c.background;
    }
}

TEST_F(ScreenTest, ClearingTheWindowAndSettingTheMode) {
    machine::screen_write(t.machine, "outside");
    machine::screen_set_window(t.machine, 20, 10, 29, 12);
    machine::screen_set_text_background(t.machine, 4);
    machine::screen_clear_window(t.machine);
    // Only the background was changed, so the default foreground 7 remains and blank cells get
    // 0x47. Row 13 is just below the window and keeps 0x07.
    EXPECT_EQ(screen.attr_at(10, 20), 0x47);
    EXPECT_EQ(screen.attr_at(12, 29), 0x47);
    EXPECT_EQ(screen.attr_at(13, 29), 0x07);
    EXPECT_EQ(screen.text_at(1, 1, 7), "outside");
    EXPECT_EQ(screen.where_x(), 1);

    // Setting the mode also undoes the program's settings: the text outside the old window is
    // cleared, the window is the full screen again and the text colour returns to 0x07.
    machine::screen_set_video_mode(t.machine, 3);
    EXPECT_EQ(screen.video_mode(), 3);
    EXPECT_EQ(screen.text_at(1, 1, 7), "       ");
    EXPECT_EQ(screen.attr_at(10, 20), 0x07);
    EXPECT_EQ(screen.window_right(), 80);
    EXPECT_EQ(screen.text_attr(), 0x07);
    EXPECT_EQ(t.frontend.events.back(), pc::ScreenEvent::video_mode_set);
}

TEST_F(ScreenTest, DosCharacterOutputKeepsTheCellColour) {
    screen.set_cell(3, 5, ' ', 0x4E);
    screen.set_cell(3, 6, ' ', 0x1F);
    machine::screen_set_text_color(t.machine, 2);
    // Column 5, row 3: the first of the two cells coloured above.
    machine::screen_goto_xy(t.machine, 5, 3);
    t.machine.console().write_char('A');
    t.machine.console().write_char('B');
    EXPECT_EQ(screen.char_at(3, 5), 'A');
    EXPECT_EQ(screen.attr_at(3, 5), 0x4E);
    EXPECT_EQ(screen.attr_at(3, 6), 0x1F);
    EXPECT_EQ(t.frontend.output, "AB");
}

TEST_F(ScreenTest, DosOutputScrollsTheWholeScreenWhateverTheWindow) {
    screen.set_cell(1, 1, 'T', 0x07);
    screen.set_cell(2, 1, 'S', 0x07);
    machine::screen_set_window(t.machine, 10, 10, 20, 12);
    machine::screen_goto_xy(t.machine, 1, 1);
    machine::console_write(t.machine, "x\n");  // text mode: CR LF on the screen
    // The window put the cursor at row 10, column 10. The carriage return goes to column 1 of the
    // screen, not of the window, and the line feed to row 11.
    EXPECT_EQ(screen.cursor_row(), 11);
    EXPECT_EQ(screen.cursor_col(), 1);
    machine::screen_goto_xy(t.machine, 1, 3);
    // The line scrolled in takes the colour of the screen's last cell: not
    // the text colour, nor the colour of another cell of the bottom row.
    machine::screen_set_text_color(t.machine, 14);
    machine::screen_set_text_background(t.machine, 1);
    screen.set_cell(25, 1, 'a', 0x07);
    screen.set_cell(25, 80, 'z', 0x4E);
    // From row 12, thirteen line feeds reach row 25 and the fourteenth scrolls the screen by one
    // line.
    for (int i = 0; i < 14; ++i) t.machine.console().write_char('\n');  // one past row 25
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.char_at(1, 1), 'S');  // the top line went away
    EXPECT_EQ(screen.char_at(24, 1), 'a');
    EXPECT_EQ(screen.attr_at(24, 80), 0x4E);
    EXPECT_EQ(screen.text_at(25, 1, 80), std::string(80, ' '));
    for (int col : {1, 40, 80}) EXPECT_EQ(screen.attr_at(25, col), 0x4E) << col;
    // The front end receives the bytes as the program wrote them, without the carriage return that
    // the screen was given.
    EXPECT_EQ(t.frontend.output, "x\n" + std::string(14, '\n'));
}

// Cells in a plain array, written by the rules a character at a time: what
// the machine's screen, which writes runs of them at once, must match.
struct PlainCells {
    // Row by row from the top left, each cell with its character in the low byte and its colour in
    // the high byte.
    std::array<uint16_t, 80 * 25> cell{};
    // Rows and columns count from 1, so row 2, column 1 is index 80. There is no range check here,
    // unlike in write, so callers must stay on the screen.
    uint16_t read(int row, int col) const { return cell[size_t((row - 1) * 80 + col - 1)]; }
    void write(int row, int col, uint16_t value) {
        if (row >= 1 && row <= 25 && col >= 1 && col <= 80) cell[size_t((row - 1) * 80 + col - 1)] = value;
    }
};

// The first differing cell ends the comparison, as ASSERT_EQ returns from this function. The
// caller still goes on to its next case.
void expect_same_screen(const pc::Screen& screen, const PlainCells& cells, const textrules::TextState& s) {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            uint16_t want = cells.read(row, col);
            ASSERT_EQ(screen.char_at(row, col), want & 0xFF) << row << "," << col;
            ASSERT_EQ(screen.attr_at(row, col), want >> 8) << row << "," << col;
        }
    EXPECT_EQ(screen.cursor_row(), s.row);
    EXPECT_EQ(screen.cursor_col(), s.col);
}

TEST_F(ScreenTest, TextAndDosOutputAsTheRulesPutThemACharacterAtATime) {
    // Through DOS the cells keep their colours: a character at a time
    // (function 02h), or standard output in text mode, whose runs go in at once.
    enum class Way { text, dos_char, standard_output };
    struct Case {
        int left, top, right, bottom;  // the window
        // One case asks for column 70 in a window of 11 columns. That move is ignored, so its text
        // begins at the window's corner, where setting the window left the cursor.
        int x, y;                       // where the text begins, in it
        std::string text;
        Way way;
    } cases[] = {
        {1, 1, 80, 25, 70, 3, "a line that runs over the right edge and on", Way::text},
        {1, 1, 80, 25, 79, 25, "wraps at the bottom corner and scrolls", Way::text},
        {10, 5, 20, 7, 9, 3, "in a small window, wrapping and scrolling twice over", Way::text},
        {1, 1, 80, 25, 5, 4, "cr\rlf\nbs\b\bbel\a tab\t end", Way::text},
        {30, 2, 40, 4, 10, 1, "x\by\rz\n\n\n\nw", Way::text},
        // Straight runs of every length up to the window's edge: controls
        // at each place, bytes below 14 that are no control, box
        // characters, runs cut by the edge.
        {1, 1, 80, 25, 1, 6, "0123456789abcdef\x01\x0c\x0b\x0e\x09\xcd\xba\xff and on", Way::text},
        {1, 1, 80, 25, 1, 8, "abcdefg\nhijklmnop\rqrstuvwxyz0123\bxy\az 456789ABCDEF", Way::text},
        {10, 5, 30, 9, 6, 1, "a run of words that meets the window's edge in a word", Way::text},
        {10, 5, 30, 9, 14, 2, "abcd efgh", Way::text},
        {1, 1, 80, 25, 73, 12, "eight ch", Way::text},
        {1, 1, 80, 25, 1, 14, "abc", Way::text},
        {1, 1, 80, 25, 1, 15, "abcd", Way::text},
        {1, 1, 80, 25, 1, 16, "abc\rdefghijk\n", Way::text},
        {1, 1, 80, 25, 77, 10, "over the edge through DOS", Way::dos_char},
        {1, 1, 80, 25, 75, 25, "DOS at the bottom\r\nnext", Way::dos_char},
        {1, 1, 80, 25, 1, 2, "a\bb\ac\tdone", Way::dos_char},
        {1, 1, 80, 25, 60, 10, "a run of standard output over the right edge and on", Way::standard_output},
        {10, 5, 20, 7, 70, 1, "outside the window, on to the bottom\nand scrolled", Way::standard_output},
        {1, 1, 80, 25, 1, 2, "a\bb\ac\rd\te\n\nf", Way::standard_output},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new machine for each case, so that nothing written or scrolled by the one before can
        // show.
        TestMachine m;
        pc::Screen& sc = m.machine.screen();
        PlainCells cells;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                // Neighbouring cells in a row differ in colour, so a colour moved by one column is
                // noticed. Row 3, column 5 gets 26, or 0x1A. The mask leaves bit 7 clear.
                uint8_t attr = uint8_t((row * 7 + col) & 0x7F);  // a colour per cell, so that keeping it shows
                sc.set_cell(row, col, '.', attr);
                cells.write(row, col, textrules::make_cell('.', attr));
            }
        // The model's window, colours and cursor. It must get the same calls in the same order as
        // the machine; the window comes before the move, which is relative to it.
        textrules::TextState s;
        machine::screen_set_window(m.machine, c.left, c.top, c.right, c.bottom);
        textrules::set_window(s, c.left, c.top, c.right, c.bottom);
        machine::screen_set_text_color(m.machine, 14);
        machine::screen_set_text_background(m.machine, 1);
        textrules::set_text_color(s, 14);
        textrules::set_text_background(s, 1);
        machine::screen_goto_xy(m.machine, c.x, c.y);
        textrules::goto_xy(s, c.x, c.y);
        if (c.way == Way::dos_char) {
            // The machine takes the characters singly here, while the other two ways hand it the
            // whole string in one call.
            for (char ch : c.text) m.machine.console().write_char(ch);
            for (char ch : c.text) textrules::put_console_char(cells, s, uint8_t(ch));
        } else if (c.way == Way::standard_output) {
            machine::console_write(m.machine, c.text.c_str());
            for (char ch : c.text) {
                // Standard output in text mode turns a line feed into CR LF, which the model has
                // to be told explicitly.
                if (ch == '\n') textrules::put_console_char(cells, s, '\r');
                textrules::put_console_char(cells, s, uint8_t(ch));
            }
        } else {
            machine::screen_write(m.machine, c.text.c_str());
            // The cast keeps bytes above 127, such as the box characters, in the range 128 to 255
            // where char is signed.
            for (char ch : c.text) textrules::put_char(cells, s, uint8_t(ch));
        }
        expect_same_screen(sc, cells, s);
    }
}

}  // namespace
