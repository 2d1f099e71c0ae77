/*
 * Checks what show_status and put_text leave on the text screen and in the critical_error field.
 * Each test calls them on a fresh ListenMachine, then reads characters and attributes back. The
 * status line tests first fill row 21 with '#', so that the limits of a write show as well as its
 * text.
 */
#include <gtest/gtest.h>

#include <string>

#include "listen_machine.h"

namespace {

using namespace listen;

using listen_test::ListenMachine;

// Fills the status line with a mark, so that what a code leaves alone shows.
void mark_status_line(ListenMachine& b) {
    // Reaches past both ends of the text, which starts at column 14 and at 51 characters ends at
    // 64.
    for (int col = 10; col <= 70; ++col) b.machine.screen().set_cell(21, col, '#', 0x4E);
}

TEST(StatusLine, CodesWriteTheirTextInPlaceAndColour) {
    struct Case {
        int code;
        const char* name;
        // Code 3 right-aligns the name in 12 columns, so SONG.QV1 gets four extra blanks before
        // it.
        std::string text;
        uint8_t attr;
    } cases[] = {
        {0, nullptr, std::string(51, ' '), 0x00},
        {1, nullptr, " ERROR - Specified directory does not exist        ", 0x0C},
        {4, nullptr, "       ERROR - Not enough memory                   ", 0x0C},
        {5, nullptr, "Please wait - retrieving file information          ", 0x0C},
        {3, "SONG.QV1", "ERROR - Could not open sound file     SONG.QV1   ", 0x0C},
        {3, "LONGNAME.QV2", "ERROR - Could not open sound file LONGNAME.QV2   ", 0x0C},
        {10, nullptr, "     ERROR - Disk drive not ready                  ", 0x0C},
        {11, nullptr, "      ERROR - Could not read disk                  ", 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ListenMachine b;
        mark_status_line(b);
        // Set beforehand to show which codes clear it: 10 and 11 do, the others leave it.
        b.l.critical_error = 10;
        EXPECT_EQ(show_status(b.l, c.code, c.name), c.code);
        int len = int(c.text.size());
        EXPECT_EQ(b.text(21, 14, len), c.text);
        EXPECT_TRUE(b.attrs(21, 14, len, c.attr));
        EXPECT_EQ(b.text(21, 13, 1), "#");
        // Code 3's text is two characters shorter than the others.
        EXPECT_EQ(b.text(21, 14 + len, 1), "#");
        EXPECT_EQ(b.l.critical_error, c.code >= 10 ? 0 : 10);
    }
}

TEST(StatusLine, NoFilesWritesTwoLinesInsideTheBoxAndLeavesTheStatusLine) {
    ListenMachine b;
    mark_status_line(b);
    EXPECT_EQ(show_status(b.l, 2), 2);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
    EXPECT_EQ(b.text(13, 24, 22), "in specified directory");
    EXPECT_TRUE(b.attrs(12, 24, 22, 0x0C));
    EXPECT_TRUE(b.attrs(13, 24, 22, 0x0C));
    EXPECT_EQ(b.text(21, 10, 61), std::string(61, '#'));
    // Blanking the status line afterwards leaves the two lines.
    show_status(b.l, 0);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
}

TEST(StatusLine, UnknownCodesWriteNothingAndComeBackUnchanged) {
    for (int code : {6, 7, 9, 12, -1, 255}) {
        ListenMachine b;
        b.l.critical_error = 11;
        uint64_t changes = b.machine.screen().change_count();
        EXPECT_EQ(show_status(b.l, code), code);
        EXPECT_EQ(b.machine.screen().change_count(), changes) << code;
        // Code 12 leaves this alone too, so clearing is not for every code from 10 up.
        EXPECT_EQ(b.l.critical_error, 11);
    }
}

TEST(StatusLine, PutTextParksACursorOfBlanksAtRow24) {
    ListenMachine b;
    b.machine.screen().set_cell(24, 77, 'x', 0x07);
    // Column comes before row here, unlike in set_cell. Colour 30 is 14 plus 16, which turns into
    // the blink bit; background 9 keeps only 1, giving 0x9E.
    put_text(b.l, 5, 3, 14 + 16, 9, "Hi");
    EXPECT_EQ(b.text(3, 5, 2), "Hi");
    EXPECT_EQ(b.attr(3, 5), 0x80 | 0x10 | 14);  // blink, background 9 & 7
    // The blanks take columns 77 and 78, and the cursor stops after them at 79.
    EXPECT_EQ(b.text(24, 77, 2), "  ");
    EXPECT_TRUE(b.attrs(24, 77, 2, 0x00));
    EXPECT_EQ(b.machine.screen().cursor_row(), 24);
    EXPECT_EQ(b.machine.screen().cursor_col(), 79);
}

}  // namespace
