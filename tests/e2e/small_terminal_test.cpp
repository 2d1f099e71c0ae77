// Terminals smaller than the screen: 80x24 shows the screen without one row
// (a blank one, else the top one), keys act, and a resize redraws it whole;
// smaller still, a request for room stays and keys wait.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "harness.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using harness::Key;
using harness::Program;

const fs::path k_demo = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";

// The demo sounds as drive C:, in a terminal of the size given.
harness::Options demo_drive_options(int rows, int cols = 80) {
    return {.env = {{"QUAVOX_DRIVE_C", "ro:" + k_demo.string()}}, .rows = rows, .cols = cols};
}

// What differs between the screen of `full` (80x25) and that of `small`
// (80x24), which leaves out `left_out`: the rows below it one higher.
std::string differences(const Program& full, const Program& small, int left_out) {
    std::ostringstream out;
    int told = 0;
    for (int r = 1; r <= 25; ++r) {
        if (r == left_out) continue;
        int shown_at = r < left_out ? r : r - 1;
        for (int c = 1; c <= 80; ++c) {
            harness::Cell want = full.cell(r, c), got = small.cell(shown_at, c);
            bool same = want.ch == got.ch && want.bg == got.bg && want.blink == got.blink &&
                        (want.ch == U' ' || want.fg == got.fg);
            if (same || ++told > 10) continue;
            out << "row " << r << " col " << c << ": " << int(got.ch) << " " << got.fg << "/" << got.bg << ", want "
                << int(want.ch) << " " << want.fg << "/" << want.bg << "\n";
        }
    }
    return out.str();
}

std::string whole_differences(const Program& a, const Program& b) { return differences(a, b, 26); }

void quit(Program& p) {
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

bool highlighted(const Program& p, int screen_row) {
    return p.cell(screen_row, 16).cp437 == '>' && p.colours(screen_row, 16, 23, 0, 3);
}

TEST(SmallTerminal, ListenOn80x24LeavesOutItsBlankThirdRow) {
    Program full("listen", demo_drive_options(25));
    Program small("listen", demo_drive_options(24));
    ASSERT_TRUE(full.wait_until([&] { return highlighted(full, 8); })) << full.screen_text();
    // Row 8 of the screen is the terminal's row 7.
    ASSERT_TRUE(small.wait_until([&] { return highlighted(small, 7); })) << small.screen_text();
    EXPECT_EQ(small.cells(1, 20, 32), "QUAVOX AUDIO FILE LISTEN UTILITY");
    EXPECT_EQ(small.cells(3, 16, 14), "DIRECTORY: C:\\");
    EXPECT_EQ(differences(full, small, 3), "");

    // Keys act, and the cursor and cells stay in step.
    for (Program* p : {&full, &small}) {
        p->send(Key::down);
        p->send(Key::down);
    }
    ASSERT_TRUE(full.wait_until([&] { return highlighted(full, 10); })) << full.screen_text();
    ASSERT_TRUE(small.wait_until([&] { return highlighted(small, 9); })) << small.screen_text();
    EXPECT_EQ(differences(full, small, 3), "");

    // Grown to 80x25 the screen is whole; shrunk again it leaves out row 3 again.
    small.resize(25, 80);
    ASSERT_TRUE(small.wait_until([&] { return highlighted(small, 10); })) << small.screen_text();
    EXPECT_EQ(whole_differences(full, small), "");
    small.resize(24, 80);
    ASSERT_TRUE(small.wait_until([&] { return highlighted(small, 9); })) << small.screen_text();
    EXPECT_EQ(differences(full, small, 3), "");

    // A directory being typed: the text and the cursor one row up, as the
    // row it is on is below the one left out.
    for (Program* p : {&full, &small}) {
        p->send(Key::f1);
        p->send("SOU");
    }
    ASSERT_TRUE(full.wait_for_text("path: SOU")) << full.screen_text();
    ASSERT_TRUE(small.wait_for_text("path: SOU")) << small.screen_text();
    EXPECT_EQ(differences(full, small, 3), "");
    auto [row, col] = full.cursor();
    EXPECT_GT(row, 3);
    EXPECT_EQ(small.cursor(), std::make_pair(row - 1, col));
    for (Program* p : {&full, &small}) p->send(Key::esc);

    quit(full);
    quit(small);
}

bool knob_at(const Program& p, int volume, int row_offset) {
    harness::Cell c = p.cell(19 - volume - row_offset, 20);
    return c.cp437 == 196 && c.bg == 0;
}

// The slider fills every row: with none blank, its top row is left out.
TEST(SmallTerminal, SliderOn80x24LeavesOutTheTopRow) {
    support::TempFolder state;
    harness::Options options{.env = {{"QUAVOX_STATE", state.str()}}, .rows = 25};
    Program full("volume", options);
    options.rows = 24;
    Program small("volume", options);
    ASSERT_TRUE(full.wait_until([&] { return knob_at(full, 15, 0); })) << full.screen_text();
    ASSERT_TRUE(small.wait_until([&] { return knob_at(small, 15, 1); })) << small.screen_text();
    EXPECT_EQ(differences(full, small, 1), "");
    EXPECT_NE(small.row_text(24).find("Quavox"), std::string::npos);

    for (Program* p : {&full, &small}) {
        for (int i = 0; i < 4; ++i) p->send(Key::down);
    }
    ASSERT_TRUE(full.wait_until([&] { return knob_at(full, 11, 0); })) << full.screen_text();
    ASSERT_TRUE(small.wait_until([&] { return knob_at(small, 11, 1); })) << small.screen_text();
    EXPECT_EQ(differences(full, small, 1), "");

    small.resize(25, 80);
    ASSERT_TRUE(small.wait_until([&] { return knob_at(small, 11, 0); })) << small.screen_text();
    EXPECT_EQ(whole_differences(full, small), "");
    small.resize(24, 80);
    ASSERT_TRUE(small.wait_until([&] { return knob_at(small, 11, 1); })) << small.screen_text();
    EXPECT_EQ(differences(full, small, 1), "");

    quit(full);
    quit(small);
}

// Keys typed while the screen cannot be seen are not taken until it can.
TEST(SmallTerminal, TooSmallAsksForRoomAndKeysWait) {
    struct Case {
        const char* program;
        int rows, cols;
        const char* shown;  // once there is room
    } cases[] = {
        {"listen", 23, 80, "QUAVOX AUDIO FILE LISTEN UTILITY"},
        {"listen", 24, 79, "QUAVOX AUDIO FILE LISTEN UTILITY"},
        {"listen", 10, 40, "QUAVOX AUDIO FILE LISTEN UTILITY"},
        {"volume", 23, 80, "MASTER  VOLUME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " " << c.cols << "x" << c.rows);
        harness::Options options = demo_drive_options(c.rows, c.cols);
        Program p(c.program, options);
        ASSERT_TRUE(p.wait_for_text("Please make the terminal at least 80x24")) << p.screen_text();
        p.send(Key::down);
        p.send(Key::esc);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(p.running());
        EXPECT_NE(p.screen_text().find("Please make the terminal at least 80x24"), std::string::npos);

        // Given room, the screen comes whole and the keys then act: Down, then Esc.
        p.resize(25, 80);
        ASSERT_TRUE(p.wait_exit()) << p.screen_text();
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.unrestored(), "");
        EXPECT_NE(p.output().find(c.shown), std::string::npos);
    }
}

// Ctrl-C and Ctrl-Break need no screen: while the request for room stands
// they still end the program through its own way out, the keys typed before
// them still waiting.
TEST(SmallTerminal, TooSmallStillBreaks) {
    struct Case {
        const char* program;
        int rows, cols;
        Key key;
    } cases[] = {
        {"listen", 23, 80, Key::ctrl_c},
        {"listen", 10, 40, Key::ctrl_break},
        {"volume", 23, 80, Key::ctrl_c},
        {"volume", 24, 79, Key::ctrl_break},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " " << c.cols << "x" << c.rows << " "
                                        << (c.key == Key::ctrl_c ? "Ctrl-C" : "Ctrl-Break"));
        Program p(c.program, demo_drive_options(c.rows, c.cols));
        ASSERT_TRUE(p.wait_for_text("Please make the terminal at least 80x24")) << p.screen_text();
        p.send(Key::down);
        p.send(c.key);
        ASSERT_TRUE(p.wait_exit(5)) << p.screen_text();
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.unrestored(), "");
    }
}

// A LINES or COLUMNS left in the environment by a shell does not win over
// the terminal's own size.
TEST(SmallTerminal, StaleLinesAndColumnsAreIgnored) {
    harness::Options options = demo_drive_options(25);
    options.env.push_back({"LINES", "10"});
    options.env.push_back({"COLUMNS", "40"});
    Program p("listen", options);
    ASSERT_TRUE(p.wait_until([&] { return highlighted(p, 8); })) << p.screen_text();
    EXPECT_EQ(p.cells(1, 20, 32), "QUAVOX AUDIO FILE LISTEN UTILITY");
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
}

}  // namespace

// Made too small after it has drawn, the request for room stands on a plain
// terminal, not on the colours of the last cell drawn.
TEST(SmallTerminal, ShrunkAfterDrawingAsksForRoomOnAPlainTerminal) {
    Program p("listen", demo_drive_options(25));
    ASSERT_TRUE(p.wait_for_text("QUAVOX AUDIO FILE LISTEN UTILITY")) << p.screen_text();
    p.send(Key::down);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    p.resize(20, 60);
    ASSERT_TRUE(p.wait_for_text("Please make the terminal at least 80x24")) << p.screen_text();
    for (int row = 1; row <= 20; ++row)
        for (int col = 1; col <= 60; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            ASSERT_EQ(p.cell(row, col).bg, 0);
        }
    p.send(Key::esc);
    p.resize(25, 80);
    ASSERT_TRUE(p.wait_exit()) << p.screen_text();
    EXPECT_EQ(p.unrestored(), "");
}
