// listen in the terminals people use, each named by its TERM: the first
// screen at its cells, colours where the terminal has them, a key that moves
// the highlight, and the terminal as it was after Esc, with the shell's
// prompt to come on a clean line of its own (where the terminal has no
// alternate screen, the program's last screen stays above it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "acceptance_support.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Key;
using harness::Program;

const fs::path k_demo = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";

struct TerminalType {
    const char* term;
    bool colours;  // its description gives eight colours or more
};

const TerminalType k_terminals[] = {
    {"xterm-256color", true}, {"xterm", true},           {"linux", true},
    {"linux-16color", true},  {"putty", true},           {"putty-256color", true},
    {"screen", true},         {"screen-256color", true}, {"tmux-256color", true},
    {"rxvt-unicode-256color", true}, {"foot", true},     {"xterm-kitty", true},
    {"vt100", false},         {"vt220", false},          {"cygwin", true},
};

// The list row shown highlighted: its '>' and, in colour, black on cyan;
// without colours, reversed.
int highlighted_row(const Program& p, bool colours) {
    for (int r = 0; r < 10; ++r) {
        if (p.cell(8 + r, 16).cp437 != '>') continue;
        if (colours ? p.colours(8 + r, 16, 23, 0, 3) : p.cell(8 + r, 17).reverse) return r;
    }
    return -1;
}

TEST(TerminalTypes, ListenDrawsItsFirstScreenAndTakesKeys) {
    ASSERT_TRUE(fs::is_regular_file(k_demo / "BEEP.QV1")) << "the build generates " << k_demo;
    for (const TerminalType& t : k_terminals) {
        SCOPED_TRACE(std::string("TERM=") + t.term);
        Program p("listen", {.env = {{"QUAVOX_DRIVE_C", "ro:" + k_demo.string()}}, .term = t.term});
        ASSERT_TRUE(p.wait_until([&] { return highlighted_row(p, t.colours) == 0; })) << p.screen_text() << p.errors();
        EXPECT_EQ(p.errors(), "");
        EXPECT_EQ(p.cells(1, 20, 32), "QUAVOX AUDIO FILE LISTEN UTILITY");
        EXPECT_EQ(p.cells(4, 16, 14), "DIRECTORY: C:\\");
        EXPECT_EQ(p.cells(8, 16, 23), ">A-B.QV1         64020 ");
        EXPECT_EQ(p.cells(9, 17, 5), "A.QV1");
        EXPECT_EQ(p.cell(7, 15).cp437, 201);  // the box, in its own characters
        EXPECT_EQ(p.cell(7, 16).cp437, 205);
        EXPECT_EQ(p.cells(24, 13, 12), "<ESC> = Quit");
        if (t.colours) {
            EXPECT_TRUE(p.colours(1, 20, 32, 15, 0));
            EXPECT_TRUE(p.colours(4, 16, 10, 14, 0));
            EXPECT_TRUE(p.colours(9, 16, 23, 3, 0));
        } else {
            EXPECT_FALSE(p.cell(9, 17).reverse);
        }

        p.send(Key::down);
        EXPECT_TRUE(p.wait_until([&] { return highlighted_row(p, t.colours) == 1; })) << p.screen_text();
        EXPECT_EQ(p.cells(8, 16, 1), " ");

        acceptance::expect_esc_leaves_a_clean_line(p);
    }
}

}  // namespace
