/*
 * Feeds plain and extended keystrokes to a simulated player machine and checks what they leave in
 * the player record, on the text screen and in the log of driver calls. Tests that need a
 * catalogue start from Listed, which writes sound files, scans them and draws the list, so that a
 * test begins with a drawn window and an empty log. Reading the log with calls() also empties it,
 * so each check covers the calls since the last read, and the order of reads matters. The later
 * tests change or delete files between the scan and F2, since the information view is what reads
 * the headers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/keys.h"
#include "player_machine.h"

namespace {

using namespace listen;

using player_test::PlayerMachine;
using player_test::SoundFile;
using Calls = std::vector<std::string>;

// Every cell of the screen, character and attribute, but those of one row.
std::string screen_cells(const PlayerMachine& b, int skipped_row = 0) {
    // With no row skipped this is 25 * 80 * 2 = 4000 bytes, character before attribute for each
    // cell. Rows count from 1, so the default of 0 skips none.
    std::string out;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80 && row != skipped_row; ++col) {
            out += char(b.machine.screen().char_at(row, col));
            out += char(b.machine.screen().attr_at(row, col));
        }
    return out;
}

// A directory listed as start-up lists it, in list view.
struct Listed : PlayerMachine {
    // The files must exist before the scan, and the frame is drawn before the rows that go into
    // it. For an empty directory the scan gives null and draw_window is not called; the no-files
    // lines are on the screen by then all the same. The last call throws away whatever the set-up
    // logged.
    explicit Listed(const std::vector<std::pair<std::string, SoundFile>>& files) {
        for (const auto& [name, file] : files) write_sound(name, file);
        draw_list_frame(l);
        l.window_top = scan_directory(l, "C:\\");
        if (l.window_top) draw_window(l, l.window_top);
        calls();
    }
    // Takes the row within the window, from 0: row 0 is screen row 8. The 39 columns from 16 span
    // the whole box inside its sides, so leftovers of a longer line would show too.
    std::string line(int row) const { return text(8 + row, 16, 39); }
    std::string heading() const { return text(6, 17, 36); }
    std::string status_line() const { return text(21, 14, 51); }
    // Deletes only the file on disk; the entry from an earlier scan stays in the list, which is
    // how a test gets a file that can no longer be opened.
    void remove(const std::string& name) { std::filesystem::remove(folder.at("c/" + name)); }
};

// A listed size is the data plus 20 bytes, so these show as 100, 200 and 300. The rates all differ
// and only BBB is stereo, so a value shown on the wrong row would be noticed.
const std::vector<std::pair<std::string, SoundFile>> k_three = {
    {"AAA.QV1", {.rate = 8000, .data_bytes = 80}},
    {"BBB.QV1", {.flags = driver::k_flag_stereo, .rate = 22050, .data_bytes = 180}},
    {"CCC.QV1", {.rate = 11025, .data_bytes = 280}},
};

// ---------------------------------------------------------------------------
// Volume and loop

struct VolumeCase {
    int start;
    int key;
    int volume;
    Calls calls;
    const char* shown;  // at row 11, columns 69 and 70; null: nothing written
};

// The volume runs from 0 to 15. At either end the key that would pass it neither calls the driver
// nor writes to the screen; elsewhere one step gives one set_level call and a number padded to two
// columns.
TEST(HandleKey, VolumeKeysSetTheLevelAndShowTheVolume) {
    const VolumeCase cases[] = {
        {15, '+', 15, {}, nullptr},
        {0, '-', 0, {}, nullptr},
        {10, '-', 9, {"set_level 43"}, " 9"},
        {9, '+', 10, {"set_level 51"}, "10"},
        {0, '+', 1, {"set_level 3"}, " 1"},
        {1, '-', 0, {"set_level 0"}, " 0"},
        {14, '+', 15, {"set_level 127"}, "15"},
    };
    for (const VolumeCase& c : cases) {
        PlayerMachine b;
        b.l.user_volume = int16_t(c.start);
        // These two letters stand where the volume is shown: they must survive when nothing is
        // written, and the pad in " 9" must replace the first of them.
        b.machine.screen().set_cell(11, 69, 'a', 0x07);
        b.machine.screen().set_cell(11, 70, 'b', 0x07);
        b.key(c.key);
        EXPECT_EQ(b.l.user_volume, c.volume) << c.start << char(c.key);
        EXPECT_EQ(b.calls(), c.calls) << c.start << char(c.key);
        EXPECT_EQ(b.text(11, 69, 2), c.shown ? c.shown : "ab") << c.start << char(c.key);
        if (c.shown) {
            EXPECT_EQ(b.attr(11, 69), 0x0A) << c.start << char(c.key);
            EXPECT_EQ(b.attr(11, 70), 0x0A) << c.start << char(c.key);
        }
        EXPECT_EQ(b.l.last_key, c.key);
    }
}

TEST(HandleKey, F3SwitchesLoopOnAndOffAndResetsTheRepeatCountWhenOff) {
    PlayerMachine b;
    // Loop starts out off, with a count of 1. Switching it on only stores 255 for later starts,
    // while switching it off also tells the driver to set both voices back to 1, so a sound that
    // is repeating comes to its end.
    b.extended(machine::k_scan_f3);
    EXPECT_EQ(b.l.loop_count, 255);
    EXPECT_EQ(b.text(24, 53, 14), "(STATUS = ON )");
    EXPECT_EQ(b.attr(24, 53), 0x0A);
    EXPECT_TRUE(b.calls().empty());
    b.extended(machine::k_scan_f3);
    EXPECT_EQ(b.l.loop_count, 1);
    EXPECT_EQ(b.text(24, 53, 14), "(STATUS = OFF)");
    EXPECT_EQ(b.calls(), (Calls{"set_repeat 0 1", "set_repeat 1 1"}));
    EXPECT_EQ(b.l.last_key, machine::k_scan_f3);
}

TEST(HandleKey, LoopOnAppliesToTheNextStart) {
    Listed b(k_three);
    b.key(machine::k_key_enter);
    // The second number is the loop count at the moment of the start: 1 here, 255 after F3.
    EXPECT_EQ(b.calls().back(), "start_voice 0 1");
    b.extended(machine::k_scan_f3);
    EXPECT_TRUE(b.calls().empty());  // the sound that plays keeps its count
    b.key(machine::k_key_enter);
    EXPECT_EQ(b.calls().back(), "start_voice 0 255");
}

// ---------------------------------------------------------------------------
// Playing, stopping and moving

TEST(HandleKey, EnterPlaysTheSelectionAndSpaceStopsIt) {
    Listed b(k_three);
    b.extended(machine::k_scan_down);
    EXPECT_EQ(b.l.selected_row, 1);
    b.key(machine::k_key_enter);
    EXPECT_EQ(b.l.playing_entry, PlayerMachine::nth(b.l.list_head, 1));
    // Window row 1 is screen row 8 + 1 = 9; the marker field is the nine columns from 4, left of
    // the box.
    EXPECT_EQ(b.text(9, 4, 9), "PLAYING->");
    b.calls();
    b.key(' ');
    EXPECT_EQ(b.calls(), (Calls{"stop_voice 0", "stop_voice 1"}));
    EXPECT_EQ(b.text(9, 4, 9), "         ");
    EXPECT_EQ(b.l.playing_entry, nullptr);
}

TEST(HandleKey, MovementKeysReachTheListWindow) {
    std::vector<std::pair<std::string, SoundFile>> files;
    for (int i = 0; i < 25; ++i) files.push_back({"S" + std::to_string(10 + i) + ".QV1", {}});
    Listed b(files);
    struct Step {
        int scan;
        int top, row;
    };
    // The steps build on each other, so their order matters. With 25 entries and ten rows the last
    // top is 25 - 10 = 15. PgDn moves the top from 0 to 10 and keeps row 1; the first Up moves the
    // highlight to row 0, and the second has to scroll, to top 9.
    const Step steps[] = {
        {machine::k_scan_down, 0, 1}, {machine::k_scan_pgdn, 10, 1}, {machine::k_scan_up, 10, 0}, {machine::k_scan_up, 9, 0},
        {machine::k_scan_end, 15, 9}, {machine::k_scan_pgup, 5, 9}, {machine::k_scan_home, 0, 0},
    };
    for (const Step& s : steps) {
        b.extended(s.scan);
        EXPECT_EQ(b.l.window_top, PlayerMachine::nth(b.l.list_head, s.top)) << s.scan;
        EXPECT_EQ(b.l.selected_row, s.row) << s.scan;
    }
}

TEST(HandleKey, KeysWithoutACommandOrWithoutEntriesDoNothing) {
    Listed b({});  // nothing listed: the no-files lines stand in the box
    ASSERT_EQ(b.l.window_top, nullptr);
    struct Key {
        int code;
        bool extended;
    };
    const Key keys[] = {
        {machine::k_key_enter, false}, {' ', false}, {'a', false}, {'=', false}, {'*', false},
        {machine::k_scan_home, true}, {machine::k_scan_up, true}, {machine::k_scan_pgup, true}, {machine::k_scan_end, true},
        {machine::k_scan_down, true}, {machine::k_scan_pgdn, true}, {machine::k_scan_f10, true},
        {45, true},  // Alt+X is not the minus key
        {13, true}, {32, true},
    };
    for (const Key& k : keys) {
        std::string before = screen_cells(b);
        if (k.extended) b.extended(k.code);
        else b.key(k.code);
        // The key is recorded even when it has no effect, because the main loop looks at last_key
        // to decide whether to end.
        EXPECT_EQ(b.l.last_key, k.code) << k.code;
        EXPECT_TRUE(screen_cells(b) == before) << k.code << (k.extended ? " extended" : "");
        EXPECT_TRUE(b.calls().empty()) << k.code;
        EXPECT_EQ(b.l.user_volume, 0) << k.code;
    }
}

// The main loop ends on last_key 27, whichever key brought it.
TEST(HandleKey, AnExtendedKeyWithSecondCode27EndsTheProgramAsEscDoes) {
    for (bool extended : {false, true}) {
        PlayerMachine b;
        if (extended) b.frontend.type_ahead_extended(27);
        else b.frontend.type_ahead_key(machine::k_key_esc);
        // Without this fallback a key that failed to end the loop would hang the test. As it sets
        // quit_requested, the check for 0 below shows that the key ended the loop and not the
        // poll.
        b.frontend.on_idle_poll = [&b] { b.l.quit_requested = 1; };  // should the key not end it
        main_loop(b.l);
        EXPECT_EQ(b.l.last_key, 27) << extended;
        EXPECT_EQ(b.l.quit_requested, 0) << extended;
    }
}

// ---------------------------------------------------------------------------
// The information view

TEST(InformationView, ReadsTheHeadersOnceAndShowsRatesAndTypes) {
    Listed b(k_three);
    // A list view line fills 23 columns; the other 16, where rate and type go, must be blank.
    EXPECT_EQ(b.line(0), ">AAA.QV1           100 " + std::string(16, ' '));
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.l.info_view, 1);
    EXPECT_EQ(b.heading(), "FILE NAME       SIZE   RATE(Hz) TYPE");
    EXPECT_EQ(b.attr(6, 17), 0x0B);
    EXPECT_EQ(b.line(0), ">AAA.QV1           100    8000   MONO  ");
    EXPECT_EQ(b.line(1), " BBB.QV1           200   22050  STEREO ");
    EXPECT_EQ(b.line(2), " CCC.QV1           300   11025   MONO  ");
    EXPECT_EQ(b.status_line(), std::string(51, ' '));
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_TRUE(b.calls().empty());

    // Back to the list view and on again: the headers are not read again,
    // so files gone from the disk stay listed.
    for (const auto& [name, file] : k_three) b.remove(name);
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.l.info_view, 0);
    EXPECT_EQ(b.heading(), "FILE NAME       SIZE                ");
    EXPECT_EQ(b.line(1), " BBB.QV1           200 " + std::string(16, ' '));
    b.extended(machine::k_scan_f2);
    // Another read would fail to open the three deleted files, drop their entries and set
    // error_shown to 3.
    EXPECT_EQ(b.l.file_count, 3);
    EXPECT_EQ(b.l.error_shown, 0);
    EXPECT_EQ(b.line(1), " BBB.QV1           200   22050  STEREO ");
}

TEST(InformationView, ARescanInListViewMakesTheNextSwitchReadTheHeadersAgain) {
    Listed b(k_three);
    b.extended(machine::k_scan_f2);
    b.extended(machine::k_scan_f2);
    // The data length stays at 180, so the size shown is 200 either way and only the rate and type
    // can tell old headers from new.
    b.write_sound("BBB.QV1", {.rate = 44100, .data_bytes = 180});  // now mono at another rate
    b.l.window_top = scan_directory(b.l, "C:\\");
    draw_window(b.l, b.l.window_top);
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.line(1), " BBB.QV1           200   44100   MONO  ");
}

TEST(InformationView, OnAnEmptyListOnlyTheHeadingChanges) {
    Listed b({});
    // Row 6 holds the heading, the one row that F2 may change here.
    std::string before = screen_cells(b, 6);
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.heading(), "FILE NAME       SIZE   RATE(Hz) TYPE");
    // Everything but the heading's row is as it was, the no-files lines included.
    EXPECT_TRUE(screen_cells(b, 6) == before);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
    EXPECT_EQ(b.l.info_view, 1);
}

TEST(InformationView, LeavesOutFilesThatAreNotSoundsOrCannotBeRead) {
    Listed b({{"AAA.QV1", {.data_bytes = 80}},
              {"BAD.QV1", {.kind = 2, .data_bytes = 180}},
              {"GONE.QV1", {.data_bytes = 280}},
              {"ZZZ.QV1", {.rate = 11025, .data_bytes = 380}}});
    // Deleted after the scan, so the file is listed but cannot be opened when F2 reads the
    // headers. BAD opens but has a kind that is not accepted. The sizes 200 and 300 leave the
    // total of 1000, which gives 500, and ZZZ moves up from row 3 to row 1.
    b.remove("GONE.QV1");
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.l.file_count, 2);
    EXPECT_EQ(b.l.total_bytes, 100 + 400);
    EXPECT_EQ(b.text(19, 16, 39), "   2 sound files,       500 total bytes");
    EXPECT_EQ(b.line(1), " ZZZ.QV1           400   11025   MONO  ");
    EXPECT_EQ(b.line(2), std::string(39, ' '));
    // The open failure stays on the status line; the files after it were read.
    EXPECT_EQ(b.l.error_shown, 3);
    EXPECT_EQ(b.status_line(), "ERROR - Could not open sound file     GONE.QV1     ");
}

TEST(InformationView, ASoundWhoseEntryIsLeftOutIsStoppedFirst) {
    Listed b({{"AAA.QV1", {.data_bytes = 80}}, {"BAD.QV1", {.flags = driver::k_flag_stereo, .data_bytes = 180}}});
    b.extended(machine::k_scan_down);
    b.key(machine::k_key_enter);
    b.calls();
    // The sound was valid when it was started; only the file on disk changes now. When F2 drops
    // the entry, playing_entry and loaded_entry must both be cleared, or they would still refer to
    // an entry that is no longer listed.
    b.write_sound("BAD.QV1", {.kind = 0, .data_bytes = 180});
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.calls(), (Calls{"stop_voice 0", "stop_voice 1"}));
    EXPECT_EQ(b.l.playing_entry, nullptr);
    EXPECT_EQ(b.l.loaded_entry, nullptr);
    EXPECT_EQ(b.l.file_count, 1);
}

// The window's top is left out too, so the playing entry stands one row
// higher in the window that follows: its marker goes from the row it was on.
TEST(InformationView, TheMarkerOfASoundLeftOutGoesFromItsOwnRow) {
    // AAA is listed despite its kind, since the scan for the list view does not reject it. CCC
    // plays on screen row 10. Once AAA is gone CCC would stand on row 9, so blanking the marker by
    // its new position would leave the old one on row 10.
    Listed b({{"AAA.QV1", {.kind = 2}}, {"BBB.QV1", {}}, {"CCC.QV1", {}}});
    b.extended(machine::k_scan_down);
    b.extended(machine::k_scan_down);
    b.key(machine::k_key_enter);
    ASSERT_EQ(b.text(10, 4, 9), "PLAYING->");
    b.write_sound("CCC.QV1", {.kind = 0});
    b.extended(machine::k_scan_f2);
    EXPECT_EQ(b.l.file_count, 1);
    EXPECT_EQ(b.l.playing_entry, nullptr);
    for (int row = 8; row <= 17; ++row) EXPECT_EQ(b.text(row, 4, 9), "         ") << "row " << row;
}

// Entries above the playing one are left out: its marker moves up with it
// and none is left on the row it stood on.
TEST(InformationView, TheMarkerMovesUpWithItsEntry) {
    Listed b({{"AAA.QV1", {.kind = 2}}, {"BBB.QV1", {.kind = 2}}, {"CCC.QV1", {}}});
    b.extended(machine::k_scan_down);
    b.extended(machine::k_scan_down);
    b.key(machine::k_key_enter);
    ASSERT_EQ(b.text(10, 4, 9), "PLAYING->");
    b.extended(machine::k_scan_f2);
    ASSERT_EQ(b.l.file_count, 1);
    // The entry that plays is kept, so playback goes on. Its index falls from 2 to 0, which takes
    // the marker from screen row 10 to row 8, and the selection is pulled back to row 0, the only
    // one left.
    EXPECT_EQ(b.l.playing_entry, b.l.list_head);
    // A file written with default fields has 800 data bytes, 820 with the header, at 8000 Hz in
    // mono.
    EXPECT_EQ(b.line(0), ">CCC.QV1           820    8000   MONO  ");
    EXPECT_EQ(b.text(8, 4, 9), "PLAYING->");
    for (int row = 9; row <= 17; ++row) EXPECT_EQ(b.text(row, 4, 9), "         ") << "row " << row;
}

}  // namespace
