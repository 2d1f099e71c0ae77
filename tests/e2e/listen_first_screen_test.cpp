// listen in a pseudo-terminal on an empty folder: the first screen, every
// fixed text, the box and the no-files message at their places and in their
// colours; Esc leaves the terminal as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

TEST(ListenFirstScreen, EmptyFolderShowsTheFrameAndTheNoFilesMessage) {
    support::TempFolder folder;
    folder.write_file("README.TXT", "not a sound");
    Program p("listen", {.env = {{"QUAVOX_DRIVE_C", folder.str()}}});
    ASSERT_TRUE(p.wait_for_text("Use arrow keys, PgUp/PgDn to select sounds")) << p.screen_text();
    ASSERT_TRUE(p.wait_for_text("in specified directory")) << p.screen_text();

    struct Text {
        int row, col;
        const char* text;
        int fg;
    } texts[] = {
        {1, 20, "QUAVOX AUDIO FILE LISTEN UTILITY", 15},
        {4, 16, "DIRECTORY:", 14},
        {4, 27, "C:\\", 3},
        {6, 17, "FILE NAME       SIZE", 11},
        {11, 60, "Volume:", 14},
        {11, 69, "15", 10},
        {12, 24, "   No Quavox files    ", 12},
        {13, 24, "in specified directory", 12},
        {13, 60, "<+> key to increase", 14},
        {14, 60, "<-> key to decrease", 14},
        {22, 11, "<Enter> = Play Sound     F1 = Change Directory", 14},
        {23, 7, "<space bar> = Stop Sound     F2 = Toggle Information", 14},
        {24, 13, "<ESC> = Quit           F3 = Toggle Loop", 14},
        {24, 53, "(STATUS = OFF)", 10},
        {25, 14, "Use arrow keys, PgUp/PgDn to select sounds", 14},
    };
    for (const Text& t : texts) {
        int len = int(std::strlen(t.text));
        EXPECT_EQ(p.cells(t.row, t.col, len), t.text);
        EXPECT_TRUE(p.colours(t.row, t.col, len, t.fg, 0)) << t.text;
    }
    // The maker's notice on row 2, in white.
    EXPECT_NE(p.cells(2, 19, 10), std::string(10, ' '));
    EXPECT_TRUE(p.colours(2, 19, 10, 15, 0));

    // The closed box, in the light grey the cells had.
    EXPECT_EQ(p.cell(7, 15).cp437, 201);
    EXPECT_EQ(p.cell(7, 55).cp437, 187);
    EXPECT_EQ(p.cell(18, 15).cp437, 200);
    EXPECT_EQ(p.cell(18, 55).cp437, 188);
    EXPECT_EQ(p.cells(7, 16, 39), std::string(39, char(205)));
    EXPECT_EQ(p.cells(18, 16, 39), std::string(39, char(205)));
    for (int row = 8; row <= 17; ++row) {
        EXPECT_EQ(p.cell(row, 15).cp437, 186) << row;
        EXPECT_EQ(p.cell(row, 55).cp437, 186) << row;
    }
    EXPECT_TRUE(p.colours(7, 15, 41, 7, 0));
    EXPECT_TRUE(p.colours(18, 15, 41, 7, 0));

    // No totals line and an empty status line yet.
    EXPECT_EQ(p.cells(19, 1, 80), std::string(80, ' '));
    EXPECT_EQ(p.cells(21, 1, 80), std::string(80, ' '));

    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

// listen clears the screen as it starts, which is the full screen's page:
// the shell's lines on the terminal's own page are there when it ends.
TEST(ListenFirstScreen, TheTerminalsOwnPageIsNotCleared) {
    support::TempFolder folder;
    Program p("listen", {.env = {{"QUAVOX_DRIVE_C", folder.str()}}});
    ASSERT_TRUE(p.wait_for_text("QUAVOX AUDIO FILE LISTEN UTILITY")) << p.screen_text();
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    std::string before_page = p.output().substr(0, p.output().find("\x1b[?1049h"));
    ASSERT_NE(before_page.size(), p.output().size()) << "xterm's alternate page was never entered";
    EXPECT_EQ(before_page.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(p.unrestored(), "");
}

}  // namespace
