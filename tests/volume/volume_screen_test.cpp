/*
 * Compares the screens volume draws, cell by cell, with screens built here from the shared slider
 * drawing and the notice text. screens_for runs the program with a list of extended keys and
 * returns the grid photographed before each key, so a key's effect shows in the next grid. A moved
 * knob leaves full blocks behind at its old ends: the start-up test expects them exactly, the move
 * test first turns them into what the eye sees, and the last test compares the raw cells of two
 * grids.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/slider_screen.h"
#include "volume_machine.h"

namespace {

using namespace volume;

using volume_test::VolumeMachine;
using volume_test::Cell;
using volume_test::Grid;

// The background goes in the high four bits, so attr(1, 7) is 0x71. Both colours must stay within
// 0 to 15, or the foreground would spill into the background.
constexpr uint8_t attr(int fg, int bg) { return uint8_t(bg << 4 | fg); }

// The screen after start-up at a volume, with the notice below the window.
Grid expected_start_screen(int volume) {
    Grid g{};
    support::draw_expected_slider(volume, [&g](int row, int col, uint8_t ch, uint8_t a) {
        // The drawing helper counts rows and columns from 1, the grid from 0.
        g[size_t(row - 1)][size_t(col - 1)] = Cell{ch, a};
    });
    std::string notice = k_notice_text;
    // Index 24 is row 25. The notice starts in column 1 and must fit in the 80 columns.
    for (size_t i = 0; i < notice.size(); ++i) g[24][i] = Cell{uint8_t(notice[i]), attr(14, 0)};
    return g;
}

// The old knob's ends are full blocks in the panel's blue: they look like
// the panel, whatever background the cell keeps.
Grid as_seen(Grid g) {
    for (auto& row : g)
        for (Cell& c : row)
            if (c.ch == 219) c = Cell{' ', uint8_t((c.attr & 0x0F) << 4 | (c.attr & 0x0F))};
    // A full block shows only its foreground, so 0x71 and 0x31 both become a space with 0x11. The
    // grid came by value, so the caller's copy keeps its blocks.
    return g;
}

std::string differences(const Grid& got, const Grid& want) {
    std::ostringstream out;
    int shown = 0;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const Cell& a = got[size_t(r)][size_t(c)];
            const Cell& b = want[size_t(r)][size_t(c)];
            // The count goes up only for cells that differ, and after twelve of them the rest are
            // left out to keep the message short.
            if (a == b || ++shown > 12) continue;
            // Characters are printed in decimal and attributes in hex, so a blue block on grey
            // reads 219/71.
            out << "row " << r + 1 << " col " << c + 1 << ": got " << int(a.ch) << "/" << std::hex << int(a.attr)
                << " want " << std::dec << int(b.ch) << "/" << std::hex << int(b.attr) << std::dec << "\n";
        }
    return out.str();
}

// The screens seen by the key loop: [0] after start-up, [n] after n keys.
std::vector<Grid> screens_for(int level, const std::vector<int>& scans) {
    VolumeMachine b;
    b.load_unit(level, 0);
    for (int s : scans) b.extended(s);
    b.keys({machine::k_key_esc});
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(b.run({}), 0);
    return b.frontend.screens;  // one wait before each key
}

TEST(VolumeScreen, StartUpScreenCellByCell) {
    struct Case {
        int level, volume;
    } cases[] = {{0, 0}, {30, 7}, {127, 15}, {1, 1}};
    for (const Case& c : cases) {
        Grid got = screens_for(c.level, {}).at(0);
        Grid want = expected_start_screen(c.volume);
        // The ends of the knob drawn one row below (one row above at 0) are
        // full blocks in blue over the track's colour of that row.
        int old = c.volume != 0 ? c.volume - 1 : 1;
        uint8_t block = c.volume != 0 ? attr(1, 7) : attr(1, 3);
        // Index 18 is column 19 and the next line's 22 is column 23.
        want[size_t(19 - old - 1)][12 + 7 - 1] = Cell{219, block};
        want[size_t(19 - old - 1)][16 + 7 - 1] = Cell{219, block};
        EXPECT_TRUE(got == want) << "level " << c.level << "\n" << differences(got, want);
    }
}

TEST(VolumeScreen, EveryMoveLooksLikeAFreshStartAtTheNewVolume) {
    struct Case {
        int level;
        std::vector<int> scans;
        std::vector<int> volumes;  // after each key
    } cases[] = {
        {30, {machine::k_scan_up, machine::k_scan_up, machine::k_scan_down}, {8, 9, 8}},
        {3, {machine::k_scan_down, machine::k_scan_down, machine::k_scan_up}, {0, 0, 1}},
        {30, {machine::k_scan_home, machine::k_scan_end, machine::k_scan_pgup, machine::k_scan_pgdn}, {15, 0, 15, 0}},
        {102, {machine::k_scan_pgup, machine::k_scan_down}, {15, 14}},
        {3, {machine::k_scan_end, machine::k_scan_home}, {0, 15}},
    };
    for (const Case& c : cases) {
        std::vector<Grid> screens = screens_for(c.level, c.scans);
        // One grid more than there are keys; this also keeps the i + 1 below in range.
        ASSERT_EQ(screens.size(), c.volumes.size() + 1);
        for (size_t i = 0; i < c.volumes.size(); ++i) {
            Grid want = expected_start_screen(c.volumes[i]);
            Grid got = as_seen(screens[i + 1]);
            EXPECT_TRUE(got == want) << "level " << c.level << " key " << i << "\n" << differences(got, want);
        }
    }
}

TEST(VolumeScreen, KeysThatChangeNothingDrawNothing) {
    struct Case {
        int level;
        int scan;
    } cases[] = {
        {127, machine::k_scan_up},   {127, machine::k_scan_home},  {127, machine::k_scan_pgup},
        {0, machine::k_scan_down},   {0, machine::k_scan_end},     {0, machine::k_scan_pgdn},
        {30, machine::k_scan_grey_minus}, {30, machine::k_scan_left}, {30, machine::k_scan_center},
        {30, machine::k_scan_right}, {30, machine::k_scan_grey_plus}, {30, machine::k_scan_f1},
    };
    for (const Case& c : cases) {
        std::vector<Grid> screens = screens_for(c.level, {c.scan});
        ASSERT_EQ(screens.size(), 2u);
        // Compared without as_seen, so even the blocks left from start-up must be the same.
        EXPECT_TRUE(screens[1] == screens[0]) << "level " << c.level << " scan " << c.scan;
    }
}

}  // namespace
