// volume in a pseudo-terminal: the slider screen as the terminal shows it,
// the command line through pipes, and the ways out.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <sstream>
#include <string>

#include "harness.h"
#include "support/slider_screen.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

// A cell as seen: its code page 437 byte and colours. Blanks show no
// foreground, so only their background is compared.
struct Seen {
    // The defaults are a space in colour 7 on black, so a cell the expected drawing never touches
    // is still compared, as a black blank.
    int cp437 = 32;
    int fg = 7;
    int bg = 0;
};
using Screen = std::array<std::array<Seen, 80>, 25>;

// Builds the wanted screen for one level on a grid of default cells. The drawing helper passes
// rows and columns counted from 1, while the arrays count from 0, hence the subtraction; a
// position outside 25 by 80 would write past the grid.
Screen expected_screen(int volume) {
    Screen g{};
    support::draw_expected_slider(volume, [&g](int row, int col, uint8_t ch, uint8_t attr) {
        // The low four bits of the attribute are the foreground and the high four the background:
        // 0x1E becomes 14 on 1.
        g[size_t(row - 1)][size_t(col - 1)] = Seen{ch, attr & 0x0F, attr >> 4};
    });
    return g;
}

// Only cells read from the terminal pass through here. A full block in colour 12 becomes a blank
// on background 4, so it matches an expected blank on 4.
Seen seen(const harness::Cell& c) {
    // A full block shows its foreground over the whole cell.
    if (c.cp437 == 219) return Seen{32, c.fg, c.fg & 7};
    return Seen{c.cp437, c.fg, c.bg};
}

// Gives an empty string when rows 1 to 24 match, otherwise one line for each of the first twelve
// differing cells. Row 25 is left out because the notice there is tested separately.
std::string differences(const Program& p, const Screen& want) {
    std::ostringstream out;
    int shown = 0;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c) {
            Seen got = seen(p.cell(r, c));
            const Seen& w = want[size_t(r - 1)][size_t(c - 1)];
            bool same = got.cp437 == w.cp437 && got.bg == w.bg && (w.cp437 == 32 || got.fg == w.fg);
            // The count rises only for a differing cell, since the right side is not evaluated
            // when the cells match; from the thirteenth on they are skipped.
            if (same || ++shown > 12) continue;
            out << "row " << r << " col " << c << ": got " << got.cp437 << " " << got.fg << "/" << got.bg
                << " want " << w.cp437 << " " << w.fg << "/" << w.bg << "\n";
        }
    return out.str();
}

// The level is kept in the state folder between runs, as the driver keeps it.
void set_volume(const std::string& state, const std::string& volume) {
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    Program v("volume", {.args = {volume}, .env = {{"QUAVOX_STATE", state}}, .terminal = false});
    ASSERT_TRUE(v.wait_exit());
    ASSERT_EQ(v.exit_code(), 0) << v.output() << v.errors();
    ASSERT_EQ(v.output(), "");
}

// One row per level in column 20: level 15 is row 4, level 0 is row 19. The background test is
// needed as well as the line character 196 to accept the row as the knob's.
bool knob_at(const Program& p, int volume) { return p.cell(19 - volume, 20).cp437 == 196 && p.cell(19 - volume, 20).bg == 0; }

TEST(VolumeEndToEnd, SliderScreenCellByCell) {
    support::TempFolder state;
    // A middle level and both ends of the range.
    for (int volume : {7, 0, 15}) {
        set_volume(state.str(), std::to_string(volume));
        Program p("volume", {.env = {{"QUAVOX_STATE", state.str()}}});
        ASSERT_TRUE(p.wait_for_text("MASTER  VOLUME")) << p.screen_text();
        // The title can arrive before the slider is drawn, so the knob is awaited too before cells
        // are compared.
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, volume); })) << p.screen_text();
        Screen want = expected_screen(volume);
        EXPECT_EQ(differences(p, want), "") << "volume " << volume;
        // The maker's notice, yellow on black, on row 25 within columns 1-35.
        std::string notice = p.row_text(25);
        EXPECT_NE(notice.find("Quavox"), std::string::npos) << notice;
        EXPECT_EQ(p.cell(25, 1).fg, 14);
        EXPECT_EQ(p.cell(25, 1).bg, 0);
        for (int c = 36; c <= 80; ++c) EXPECT_EQ(p.cell(25, c).ch, U' ') << "column " << c;

        p.send(Key::esc);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.unrestored(), "");
    }
}

TEST(VolumeEndToEnd, KeysMoveTheSliderAndTheLevelIsKept) {
    support::TempFolder state;
    set_volume(state.str(), "3");
    {
        // The inner block destroys the first program before the second one opens the same state
        // folder.
        Program p("volume", {.env = {{"QUAVOX_STATE", state.str()}}});
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 3); })) << p.screen_text();
        p.send(Key::up);
        p.send(Key::up);
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 5); })) << p.screen_text();
        EXPECT_EQ(differences(p, expected_screen(5)), "");
        p.send(Key::home);
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 15); })) << p.screen_text();
        EXPECT_EQ(differences(p, expected_screen(15)), "");
        p.send(Key::page_down);
        // Page down goes to 0, so the up sent straight after it ends at 1; waiting for 1 covers
        // both keys.
        p.send(Key::up);
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 1); })) << p.screen_text();
        EXPECT_EQ(differences(p, expected_screen(1)), "");
        p.send(Key::esc);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
    }
    Program again("volume", {.env = {{"QUAVOX_STATE", state.str()}}});
    ASSERT_TRUE(again.wait_until([&] { return knob_at(again, 1); })) << again.screen_text();
    again.send(Key::esc);
    ASSERT_TRUE(again.wait_exit());
}

// The level file is written a moment after the last change, and at every
// end: a stop signal right after a key still leaves that key's level.
TEST(VolumeEndToEnd, AStopSignalRightAfterAKeyKeepsItsLevel) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A fresh folder for each signal, so a level 4 saved in an earlier round cannot satisfy
        // this one.
        support::TempFolder state;
        set_volume(state.str(), "3");
        {
            Program p("volume", {.env = {{"QUAVOX_STATE", state.str()}}});
            ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 3); })) << p.screen_text();
            p.send(Key::up);
            // Seeing the knob at 4 proves the key was handled; without this wait the signal could
            // overtake it.
            ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 4); })) << p.screen_text();
            p.signal(sig);
            ASSERT_TRUE(p.wait_exit()) << sig;
            EXPECT_EQ(p.exit_code(), 0) << sig;
            EXPECT_EQ(p.unrestored(), "") << sig;
        }
        Program again("volume", {.env = {{"QUAVOX_STATE", state.str()}}});
        ASSERT_TRUE(again.wait_until([&] { return knob_at(again, 4); })) << sig << "\n" << again.screen_text();
        again.send(Key::esc);
        ASSERT_TRUE(again.wait_exit());
    }
}

TEST(VolumeEndToEnd, CtrlCAndCtrlBreakLeaveAsEscDoes) {
    for (Key key : {Key::ctrl_c, Key::ctrl_break}) {
        Program p("volume");
        ASSERT_TRUE(p.wait_for_text("MASTER  VOLUME")) << p.screen_text();
        p.send(key);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.unrestored(), "");
    }
}

// 16 and -1 lie just outside the range and print the error, yet the exit code is 0 in every case;
// text that is no number is accepted without a message.
TEST(VolumeEndToEnd, CommandLineThroughPipes) {
    struct Case {
        const char* arg;
        const char* output;
    } cases[] = {
        {"16", "\nERROR - Invalid volume setting\n        (volume must be 0 - 15)\n"},
        {"-1", "\nERROR - Invalid volume setting\n        (volume must be 0 - 15)\n"},
        {"12", ""},
        {"abc", ""},
    };
    for (const Case& c : cases) {
        Program v("volume", {.args = {c.arg}, .terminal = false});
        ASSERT_TRUE(v.wait_exit()) << c.arg;
        EXPECT_EQ(v.exit_code(), 0) << c.arg;
        EXPECT_EQ(v.output(), c.output) << c.arg;
    }
}

// The argument 5 is a valid level, so the message and exit code 1 come from the driver being off,
// not from the value.
TEST(VolumeEndToEnd, WithoutTheDriverItSaysSoAndEndsWithOne) {
    Program v("volume", {.args = {"5"}, .env = {{"QUAVOX_DRIVER", "off"}}, .terminal = false});
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.exit_code(), 1);
    EXPECT_EQ(v.output(), "\nQUAVOX.SYS or QUAVOX.COM is not loaded\n");
}

}  // namespace
