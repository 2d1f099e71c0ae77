/*
 * Follows a sound from its file to the driver: rate_to_timer works out the timer value, load_sound
 * copies the file into a DOS memory block, play_selected and start_sound issue the driver calls,
 * and stop_sound and update_playing_marker end the playing. What one play leaves in the Listen
 * record (playing_entry, loaded_entry, loaded_sound, stereo_active, programmed_rate) decides which
 * steps the next one may skip, so many tests play twice. Driver calls are compared as text in
 * order. Reading calls() empties the list, so a bare calls() drops what the setup caused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "machine/keys.h"
#include "player_machine.h"
#include "tools/sound_file.h"

namespace {

using namespace listen;

using player_test::PlayerMachine;
using player_test::SoundFile;
using Calls = std::vector<std::string>;

constexpr uint8_t k_marker_attr = 0x0C;  // light red on black

// ---------------------------------------------------------------------------
// The timer value

struct TimerCase {
    unsigned rate;
    int factor;
    int expected;
};

TEST(RateToTimer, GivesTheDriverTimerValueAndRecordsTheRate) {
    // Rates from 1000 to 44100 are accepted, while 999 and 44101 give -1. The value falls as the
    // rate grows, 228 at 1000 and 45 at 8000, but jumps up from 32 to 33 between 16447 and 16448.
    // A factor of 2 turns the 45 of 8000 Hz into 32.
    const TimerCase cases[] = {
        {1000, 1, 228},  {8000, 1, 45},   {16447, 1, 32}, {16448, 1, 33}, {44100, 1, 9},
        {8000, 2, 32},   {8000, 0, 45},   // a factor of 0 counts as 1
        {44100, 255, -4},                 // no timer can be set for this one
        {999, 1, -1},    {44101, 1, -1},  {0, 1, -1},     {65535, 1, -1},
    };
    for (const TimerCase& c : cases) {
        PlayerMachine b;
        b.set_status_byte(driver::k_status_rate_factor, uint8_t(c.factor));
        // None of the cases uses 1234, so a rate that was left alone can be recognised.
        b.l.status().set_rate(1234);
        EXPECT_EQ(rate_to_timer(b.l, uint16_t(c.rate)), c.expected) << c.rate << " Hz, factor " << c.factor;
        // With -1 the rate is refused and the old one stays. With -4 the 44100 is recorded all the
        // same, although no timer can be set.
        unsigned rate_after = c.expected == -1 ? 1234 : c.rate;
        EXPECT_EQ(b.l.status().rate(), rate_after) << c.rate << " Hz, factor " << c.factor;
        EXPECT_TRUE(b.calls().empty());
    }
}

// ---------------------------------------------------------------------------
// Loading a file

// Free memory that held something before, as it does on a machine that has
// run programs: what the loader does not write keeps these bytes.
void dirty_free_memory(PlayerMachine& b) {
    uint16_t paragraphs = b.machine.blocks().largest_free();
    // Takes the largest free block whole, so that blocks cut from it later come with 0xAA bytes
    // and not zeros. A failed ASSERT leaves just this helper; the calling test goes on.
    uint16_t seg = b.machine.blocks().allocate(paragraphs, pc::k_resident_owner);
    ASSERT_NE(seg, 0);
    b.machine.memory().fill(machine::linear(machine::FarPtr{seg, 0}), 0xAA, uint32_t(paragraphs) * 16);
    b.machine.blocks().release(seg);
}

struct LoadCase {
    const char* what;
    SoundFile file;
    int32_t length, frames;  // as the image holds them
};

TEST(LoadSound, PointsTheHeaderAtTheDataAndClampsLengthAndFrames) {
    // A frame takes one byte in mono, two with either the stereo or the 16-bit flag and four with
    // both, so 800 data bytes hold 800, 400 or 200 frames. The header's length is cut to the data
    // bytes and its frames to that count; smaller values, such as 500 and 300, stay.
    const LoadCase cases[] = {
        {"mono, header within the data", {.length = 500, .frames = 300, .data_bytes = 800}, 500, 300},
        {"mono, header beyond the data", {.length = 1000, .frames = 5000, .data_bytes = 800}, 800, 800},
        {"mono with bit 1", {.flags = driver::k_flag_16bit, .frames = 5000, .data_bytes = 800}, 800, 400},
        {"stereo", {.flags = driver::k_flag_stereo, .frames = 5000, .data_bytes = 800}, 800, 400},
        {"stereo with bit 1",
         {.flags = driver::k_flag_stereo | driver::k_flag_16bit, .frames = 5000, .data_bytes = 800}, 800, 200},
        {"odd size", {.length = 900, .frames = 900, .data_bytes = 801}, 801, 801},
        {"header only", {.length = 100, .frames = 100, .data_bytes = 0}, 0, 0},
    };
    for (const LoadCase& c : cases) {
        PlayerMachine b;
        b.write_sound("A.QV1", c.file);
        // Comes after the file is written and before the load, so a byte that load_sound leaves
        // out reads 0xAA and not a lucky zero.
        dirty_free_memory(b);
        machine::FarPtr image = load_sound(b.l, "C:\\A.QV1");
        ASSERT_FALSE(machine::is_null(image)) << c.what;
        EXPECT_EQ(image.off, 0) << c.what;
        driver::SoundHeader h = driver::read_sound_header(b.machine, image);
        EXPECT_EQ(h.length, c.length) << c.what;
        EXPECT_EQ(h.frames, c.frames) << c.what;
        EXPECT_TRUE(machine::same_address(h.data, machine::far_add(image, 20))) << c.what;
        EXPECT_EQ(h.kind, c.file.kind) << c.what;
        EXPECT_EQ(h.flags, c.file.flags) << c.what;
        EXPECT_EQ(h.rate, c.file.rate) << c.what;
        EXPECT_EQ(h.aux, c.file.aux) << c.what;
        EXPECT_EQ(b.l.error_shown, 0) << c.what;
        // The block is the file rounded up to an even size, zero beyond it.
        uint32_t file_bytes = 20 + c.file.data_bytes;
        EXPECT_GE(b.machine.blocks().block_paragraphs(image.seg) * 16, (file_bytes + 1) & ~1u) << c.what;
        // In the odd case 20 + 801 = 821 bytes round up to 822, and the byte at offset 821 must be
        // 0 over the old 0xAA.
        if (file_bytes % 2) {
            EXPECT_EQ(b.machine.memory().read8(machine::linear(image) + file_bytes), 0) << c.what;
        }
    }
}

TEST(LoadSound, CopiesAFileLargerThan64KbWhole) {
    PlayerMachine b;
    SoundFile f;
    // More than a 16-bit offset can reach, so a copy whose offset wrapped would write over the
    // start of the image.
    f.data_bytes = 100000;
    std::string bytes = player_test::sound_bytes(f);
    b.write("BIG.QV1", bytes);
    machine::FarPtr image = load_sound(b.l, "C:\\BIG.QV1");
    ASSERT_FALSE(machine::is_null(image));
    std::string copied(bytes.size(), '\0');
    // A linear address runs on across segment limits. The first 20 bytes are left out because
    // load_sound changes fields of the header in memory.
    b.machine.memory().read_block(machine::linear(image) + 20, copied.data() + 20, bytes.size() - 20);
    EXPECT_EQ(copied.substr(20), bytes.substr(20));
    EXPECT_EQ(driver::read_sound_header(b.machine, image).length, 100000);
}

// A file shorter than its header still gets the header's fields filled in,
// inside a block of its own: the data size is negative and everything is
// cut to it.
// qvconvert refuses sound files larger than its bound because listen cannot
// load them: a file of that size still loads in a program, one byte more
// does not.
int g_loaded_largest = -1, g_loaded_one_more = -1;
// Runs as a program inside the machine with a Listen record of its own, and leaves its results in
// the two globals, which stay at -1 if it never ran. The first image is released before the second
// load, which would otherwise fail for want of memory whatever the size of its file.
int load_both(machine::Machine& machine, int, char**) {
    Listen l(machine);
    machine::FarPtr largest = load_sound(l, "C:\\LARGEST.QV1");
    g_loaded_largest = !machine::is_null(largest);
    if (!machine::is_null(largest)) machine.blocks().release(largest.seg);
    g_loaded_one_more = !machine::is_null(load_sound(l, "C:\\ONEMORE.QV1"));
    return 0;
}

TEST(LoadSound, TheLargestSoundFileOfTheToolsIsTheLargestThatLoads) {
    bench::SoundMachine m;
    uint32_t largest = uint32_t(tools::k_largest_sound_file_bytes);
    // The bound counts the whole file but sound_file is given the data bytes, so the header is
    // taken off. The two files come out at the bound and one byte above it.
    m.c.write_file("LARGEST.QV1", bench::sound_file(8000, largest - driver::k_sound_header_bytes));
    m.c.write_file("ONEMORE.QV1", bench::sound_file(8000, largest + 1 - driver::k_sound_header_bytes));
    pc::run_program(m.t.machine, load_both, {});
    EXPECT_EQ(g_loaded_largest, 1);
    EXPECT_EQ(g_loaded_one_more, 0);
}

TEST(LoadSound, FileShorterThanItsHeaderIsCutToANegativeSize) {
    PlayerMachine b;
    std::string bytes = player_test::sound_bytes({.flags = driver::k_flag_stereo, .length = 100, .data_bytes = 0});
    // Eleven bytes end inside the header, which gives 11 - 20 = -9 as the size of the data. The
    // stereo flag makes it two bytes a frame, hence the division by 2 below.
    b.write("TINY.QV1", bytes.substr(0, 11));
    uint16_t before = b.machine.blocks().largest_free();
    machine::FarPtr image = load_sound(b.l, "C:\\TINY.QV1");
    ASSERT_FALSE(machine::is_null(image));
    driver::SoundHeader h = driver::read_sound_header(b.machine, image);
    EXPECT_EQ(h.length, -9);
    EXPECT_EQ(h.frames, -4);  // -9 / 2, toward zero
    // A block sized from the file's 11 bytes would be one paragraph, 16 bytes, and the 20-byte
    // header would run past its end.
    EXPECT_GE(b.machine.blocks().block_paragraphs(image.seg) * 16, 20u);
    EXPECT_LT(b.machine.blocks().largest_free(), before);
}

struct FailureCase {
    const char* what;
    int code;
    const char* status_text;
};

// Checks that a failed load gives a null image, reports its code and message and returns the
// memory it took. The callers' largest_free() is worked out before this body runs, so it is the
// value from before the load. critical_error must end at 0 even where a test has set it.
void expect_failed_load(PlayerMachine& b, const char* path, const FailureCase& c, size_t heap_before, uint16_t free_before) {
    EXPECT_TRUE(machine::is_null(load_sound(b.l, path))) << c.what;
    EXPECT_EQ(b.l.error_shown, c.code) << c.what;
    EXPECT_EQ(b.text(21, 14, 51), c.status_text) << c.what;
    EXPECT_EQ(b.machine.heap().used_bytes(), heap_before) << c.what;
    EXPECT_EQ(b.machine.blocks().largest_free(), free_before) << c.what;
    EXPECT_EQ(b.l.critical_error, 0) << c.what;
}

TEST(LoadSound, ReportsFilesItCannotLoadAndKeepsNothing) {
    const std::string no_memory = "       ERROR - Not enough memory                   ";
    // The message carries the bare file name, without drive and directory.
    const std::string cannot_open = "ERROR - Could not open sound file     NONE.QV1     ";
    const std::string not_ready = "     ERROR - Disk drive not ready                  ";
    const std::string read_error = "      ERROR - Could not read disk                  ";
    {
        PlayerMachine b;
        // An empty file is reported with the same code and message as a lack of memory.
        b.write("EMPTY.QV1", "");
        expect_failed_load(b, "C:\\EMPTY.QV1", {"empty file", 4, no_memory.c_str()}, 0, b.machine.blocks().largest_free());
    }
    {
        PlayerMachine b;
        expect_failed_load(b, "C:\\NONE.QV1", {"missing file", 3, cannot_open.c_str()}, 0,
                           b.machine.blocks().largest_free());
    }
    {
        PlayerMachine b;
        b.mount(4, "no-disk");
        expect_failed_load(b, "E:\\ANY.QV1", {"drive without a disk", 10, not_ready.c_str()}, 0,
                           b.machine.blocks().largest_free());
    }
    {
        PlayerMachine b;
        // Set by hand, and it outranks the failed open: the missing file is reported as 11, not as
        // 3.
        b.l.critical_error = 11;  // left by the handler during the open
        expect_failed_load(b, "C:\\NONE.QV1", {"other critical error", 11, read_error.c_str()}, 0,
                           b.machine.blocks().largest_free());
    }
    {
        PlayerMachine b;
        // More than the whole of free conventional memory.
        uint32_t too_big = uint32_t(b.machine.blocks().largest_free()) * 16 + 2;
        // The data alone is 2 bytes larger than the largest free block, with the header still to
        // be added.
        b.write_sound("HUGE.QV1", {.data_bytes = too_big});
        expect_failed_load(b, "C:\\HUGE.QV1", {"file larger than memory", 4, no_memory.c_str()}, 0,
                           b.machine.blocks().largest_free());
    }
    {
        PlayerMachine b;
        b.write_sound("A.QV1");
        // The next heap request fails although the image itself would fit, so a block already
        // taken for it has to go back.
        b.machine.heap().fail_after(0);
        expect_failed_load(b, "C:\\A.QV1", {"no read buffer", 4, no_memory.c_str()}, 0,
                           b.machine.blocks().largest_free());
    }
}

// ---------------------------------------------------------------------------
// Playing

struct Player : PlayerMachine {
    // The files differ in flags or rate alone, so a change of row brings out one difference in the
    // driver calls at a time: rows 0 and 1 are alike, row 2 has another rate, rows 3 and 4 are
    // stereo. The catalogue's names must match these files, since playing an entry reads its file.
    Player() {
        write_sound("MONO.QV1", {.rate = 8000});
        write_sound("MONO2.QV1", {.rate = 8000});
        write_sound("FAST.QV1", {.rate = 22050});
        write_sound("STEREO.QV1", {.flags = driver::k_flag_stereo, .rate = 8000});
        write_sound("STEREO2.QV1", {.flags = driver::k_flag_stereo, .rate = 8000});
        catalogue({"MONO.QV1", "MONO2.QV1", "FAST.QV1", "STEREO.QV1", "STEREO2.QV1"});
    }
    // Enter on list row n.
    void play_row(int n) {
        // The row counts from window_top, which is the head of the list here, so row n is also
        // entry n.
        l.selected_row = int16_t(n);
        play_selected(l, l.window_top);
    }
    // Builds the expected call from the segment that is loaded at this moment, so it must be asked
    // for after the play it describes.
    std::string set_sound() const {
        char line[32];
        std::snprintf(line, sizeof line, "set_sound %04X:0000", l.loaded_sound.seg);
        return line;
    }
    std::string marker(int row) const { return text(8 + row, 4, 9); }
};

TEST(PlaySelected, LoadsTheEntryAndStartsItWithItsTimer) {
    Player p;
    p.play_row(1);
    ASSERT_FALSE(machine::is_null(p.l.loaded_sound));
    // The timer value comes first, 45 for 8000 Hz, then the image, then voice 0 with a repeat
    // count of 1.
    EXPECT_EQ(p.calls(), (Calls{"set_timer 45", p.set_sound(), "start_voice 0 1"}));
    SoundEntry* e = PlayerMachine::nth(p.l.list_head, 1);
    EXPECT_EQ(p.l.playing_entry, e);
    EXPECT_EQ(p.l.loaded_entry, e);
    EXPECT_EQ(e->playing, 1);
    EXPECT_EQ(p.marker(1), "PLAYING->");
    EXPECT_EQ(p.attr(9, 4), k_marker_attr);
    EXPECT_EQ(p.marker(0), "         ");
}

TEST(PlaySelected, ReplaysTheLoadedEntryWithoutReadingTheFile) {
    Player p;
    p.play_row(0);
    machine::FarPtr image = p.l.loaded_sound;
    p.calls();
    std::filesystem::remove(p.folder.at("c/MONO.QV1"));  // a read would fail now
    p.play_row(0);  // while it plays
    // No stop, no load and no set_timer: the entry is the loaded one, its image is still in memory
    // and the rate has not changed.
    EXPECT_EQ(p.calls(), (Calls{p.set_sound(), "start_voice 0 1"}));
    EXPECT_TRUE(machine::same_address(p.l.loaded_sound, image));
    EXPECT_EQ(p.l.error_shown, 0);
    // The same end of a sound as in the main loop. The marker update clears playing_entry but
    // leaves loaded_entry and loaded_sound, and the replay rests on those two.
    p.finish_sound();
    update_playing_marker(p.l, 0);
    p.play_row(0);  // after it ended
    EXPECT_EQ(p.calls(), (Calls{p.set_sound(), "start_voice 0 1"}));
    EXPECT_EQ(p.marker(0), "PLAYING->");
}

TEST(PlaySelected, StopsThePlayingSoundBeforeLoadingAnother) {
    Player p;
    p.play_row(3);  // stereo
    uint16_t free_with_one_image = p.machine.blocks().largest_free();
    p.calls();
    p.play_row(1);  // mono, same rate
    // Going from stereo to mono stops both voices and adds a voice_control for voice 0. Both files
    // are 8000 Hz, hence no set_timer.
    EXPECT_EQ(p.calls(), (Calls{"stop_voice 0", "stop_voice 1", "voice_control 0 64", p.set_sound(), "start_voice 0 1"}));
    EXPECT_EQ(p.marker(3), "         ");
    EXPECT_EQ(PlayerMachine::nth(p.l.list_head, 3)->playing, 0);
    EXPECT_EQ(p.marker(1), "PLAYING->");
    EXPECT_EQ(p.l.stereo_active, 0);
    // The files are of one size: the stereo image went back before the load.
    EXPECT_EQ(p.machine.blocks().largest_free(), free_with_one_image);

    p.play_row(2);  // mono after mono, another rate
    // 22050 Hz gives 23. After a mono sound just voice 0 is stopped, and no voice_control is
    // needed.
    EXPECT_EQ(p.calls(), (Calls{"stop_voice 0", "set_timer 23", p.set_sound(), "start_voice 0 1"}));
}

TEST(PlaySelected, StereoAfterStereoNeedsNoVoiceControl) {
    Player p;
    p.play_row(3);
    p.calls();
    p.play_row(4);
    EXPECT_EQ(p.calls(), (Calls{"stop_voice 0", "stop_voice 1", p.set_sound(), "start_voice 0 1"}));
    EXPECT_EQ(p.l.stereo_active, 1);
}

TEST(PlaySelected, LoopOnStartsWithRepeatCount255) {
    Player p;
    p.l.loop_count = driver::k_repeat_looped;
    p.play_row(0);
    EXPECT_EQ(p.calls().back(), "start_voice 0 255");
}

TEST(StartSound, SetsTheTimerOnlyWhenTheRateChangesOrNoneWasComputed) {
    Player p;
    // A matching rate in the status block is not enough to skip the timer: programmed_rate must
    // also show that a value was computed for this record.
    p.l.status().set_rate(8000);  // the driver's rate from before, but no timer of ours yet
    p.play_row(0);
    EXPECT_EQ(p.calls().front(), "set_timer 45");
    // Both steps are needed before the next play. While the unit sounds or playing_entry is set,
    // that play would begin with a stop_voice call.
    p.finish_sound();
    update_playing_marker(p.l, 0);
    p.play_row(1);
    EXPECT_EQ(p.calls(), (Calls{p.set_sound(), "start_voice 0 1"}));
    EXPECT_EQ(p.l.programmed_rate, 8000);
}

TEST(StartSound, StartsASoundWhoseTimerCannotBeSet) {
    // Both rates lie outside 1000 to 44100, so rate_to_timer gives -1: there is no set_timer and
    // the driver's rate stays 8000. programmed_rate takes the file's rate even so.
    const SoundFile files[] = {{.rate = 500}, {.rate = 50000}};
    for (const SoundFile& f : files) {
        PlayerMachine b;
        b.write_sound("ODD.QV1", f);
        b.l.status().set_rate(8000);
        b.catalogue({"ODD.QV1"});
        play_selected(b.l, b.l.window_top);
        EXPECT_EQ(b.calls().size(), 2u) << f.rate;  // set_sound and start_voice
        EXPECT_EQ(b.l.status().rate(), 8000) << f.rate;
        EXPECT_EQ(b.l.programmed_rate, f.rate) << f.rate;
    }
    PlayerMachine b;
    // Here the rate is accepted but the factor leaves no usable value, the -4 of the timer table.
    // The sound still starts, without a set_timer.
    b.set_status_byte(driver::k_status_rate_factor, 255);
    b.write_sound("TOP.QV1", {.rate = 44100});
    b.catalogue({"TOP.QV1"});
    play_selected(b.l, b.l.window_top);
    EXPECT_EQ(b.calls().size(), 2u);
    EXPECT_EQ(b.l.playing_entry, b.l.list_head);
}

TEST(StartSound, RefusesANullImage) {
    PlayerMachine b;
    EXPECT_EQ(start_sound(b.l, 0, machine::FarPtr{}), 0);
    EXPECT_TRUE(b.calls().empty());
}

TEST(PlaySelected, AFailedLoadLeavesNothingPlayingAndTriesAgainNextTime) {
    Player p;
    p.play_row(0);
    p.calls();
    // The sound of row 0 is stopped and its image freed before the missing file is noticed, so the
    // failure leaves neither sound in memory.
    std::filesystem::remove(p.folder.at("c/MONO2.QV1"));
    p.play_row(1);
    EXPECT_EQ(p.calls(), (Calls{"stop_voice 0"}));
    EXPECT_EQ(p.l.error_shown, 3);
    EXPECT_EQ(p.l.playing_entry, nullptr);
    EXPECT_TRUE(machine::is_null(p.l.loaded_sound));
    EXPECT_EQ(p.l.loaded_entry, p.l.list_head);  // kept, but its image is gone
    // Going by loaded_entry alone, this would be a replay. The null loaded_sound forces a new read
    // of the file, and the unchanged rate spares the set_timer.
    p.play_row(0);
    EXPECT_EQ(p.calls(), (Calls{p.set_sound(), "start_voice 0 1"}));
    EXPECT_EQ(p.l.playing_entry, p.l.list_head);
}

TEST(PlaySelected, ARowPastTheEndOfTheListDoesNothing) {
    PlayerMachine b;
    b.write_sound("A.QV1");
    b.catalogue({"A.QV1"});
    b.l.selected_row = 3;
    play_selected(b.l, b.l.window_top);
    EXPECT_TRUE(b.calls().empty());
    EXPECT_TRUE(machine::is_null(b.l.loaded_sound));
}

// The unit still reads the image while it plays: an image whose entry was
// forgotten (a prune took it) is silenced before its memory goes back.
TEST(PlaySelected, SilencesAnImageThatStillSoundsBeforeFreeingIt) {
    Player p;
    p.play_row(3);
    // With both pointers cleared no entry tells that a stereo sound is running, yet both voices
    // have to stop.
    p.l.playing_entry = nullptr;
    p.l.loaded_entry = nullptr;
    p.calls();
    p.play_row(1);
    Calls calls = p.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "stop_voice 0");
    EXPECT_EQ(calls[1], "stop_voice 1");
}

// ---------------------------------------------------------------------------
// Stopping and the marker

TEST(StopSound, StopsBothVoicesOfAStereoSoundAndTakesTheMarkerDown) {
    Player p;
    // Without a playing entry stop_sound leaves the driver alone. The last call of the test checks
    // the same after a real stop.
    stop_sound(p.l);
    EXPECT_TRUE(p.calls().empty());
    p.play_row(3);
    p.calls();
    stop_sound(p.l);
    EXPECT_EQ(p.calls(), (Calls{"stop_voice 0", "stop_voice 1"}));
    EXPECT_EQ(p.marker(3), "         ");
    EXPECT_EQ(p.l.playing_entry, nullptr);
    EXPECT_FALSE(machine::is_null(p.l.loaded_sound));  // kept for a replay
    stop_sound(p.l);
    EXPECT_TRUE(p.calls().empty());
}

// The main loop with the unit's clock moving 10 ms at every idle poll: Enter
// on row 1, PgDn (the entry scrolls out), PgUp (it is back), then the sound
// of 100 ms ends and the loop takes the marker down.
TEST(PlaybackInTheMainLoop, TheMarkerFollowsItsEntryAndGoesWhenTheSoundEnds) {
    PlayerMachine b;
    std::vector<std::string> names;
    // Twelve entries are two more than the window's ten rows, enough for PgDn to move the playing
    // entry out of sight.
    for (int i = 0; i < 12; ++i) {
        names.push_back("S" + std::to_string(10 + i) + ".QV1");
        b.write_sound(names.back(), {.rate = 8000, .data_bytes = 800});
    }
    b.catalogue(names);
    draw_window(b.l, b.l.window_top);
    b.l.selected_row = 1;
    SoundEntry* played = PlayerMachine::nth(b.l.list_head, 1);

    constexpr int k_frames_per_poll = soundunit::k_output_rate_hz / 100;
    std::vector<std::string> markers;  // rows 8 to 17, column 4, at each step
    auto marker_rows = [&b] {
        std::string rows;
        for (int row = 8; row <= 17; ++row) rows += b.text(row, 4, 9) == "PLAYING->" ? 'P' : '.';
        return rows;
    };
    int polls = 0;
    int ended_after_frames = -1;
    b.frontend.type_ahead("\r");
    b.frontend.type_on_wait_key(machine::k_key_esc);  // keeps the script going; never read
    // Plays both the user and the clock. A poll first records the screen that the previous key
    // left, then types the next key and lets the unit run on, so keys and sound advance in a fixed
    // order without real time.
    b.frontend.on_idle_poll = [&] {
        ++polls;
        if (polls == 1) {
            markers.push_back(marker_rows());
            EXPECT_EQ(played->playing, 1);
            b.frontend.type_ahead_extended(machine::k_scan_pgdn);
        } else if (polls == 2) {
            markers.push_back(marker_rows());
            b.frontend.type_ahead_extended(machine::k_scan_pgup);
        } else if (polls == 3) {
            markers.push_back(marker_rows());
        } else if (!b.l.playing_entry || polls > 1000) {
            // This poll returns before its advance, so the unit has moved polls - 1 times. The
            // limit of 1000 ends a run whose marker never goes: it comes to 441000 frames and
            // fails the upper bound.
            ended_after_frames = (polls - 1) * k_frames_per_poll;
            markers.push_back(marker_rows());
            b.frontend.type_ahead_key(machine::k_key_esc);
            return;
        }
        b.unit.advance(k_frames_per_poll);
    };
    main_loop(b.l);
    EXPECT_EQ(markers, (std::vector<std::string>{".P........", "..........", ".P........", ".........."}));
    EXPECT_EQ(played->playing, 0);
    EXPECT_EQ(b.l.status().playing(), 0);
    // 800 frames at 8000 Hz last 100 ms, 4410 frames of the unit's output.
    EXPECT_GE(ended_after_frames, 4410);
    // The sound can end in the middle of a step and the loop sees it on a later pass, so two steps
    // of 441 are allowed: at most 5292 frames.
    EXPECT_LE(ended_after_frames, 4410 + 2 * k_frames_per_poll);
}

TEST(UpdatePlayingMarker, FindsTheEntryOnlyAmongTheTenRowsShown) {
    // Entries 0 and 9 are the first and last ones shown, 10 is the first below the window and 14
    // the end of the list.
    for (int index : {0, 9, 10, 14}) {
        PlayerMachine b;
        b.catalogue({"S00", "S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08", "S09", "S10", "S11", "S12",
                     "S13", "S14"});
        // The x in each row tells an untouched row from one that was blanked.
        for (int row = 0; row < 10; ++row) b.machine.screen().set_cell(8 + row, 4, 'x', 0x07);
        SoundEntry* e = PlayerMachine::nth(b.l.list_head, index);
        b.l.playing_entry = e;
        update_playing_marker(b.l, 1);
        EXPECT_EQ(e->playing, 1) << index;
        for (int row = 0; row < 10; ++row) {
            std::string expected = row == index ? "PLAYING->" : "x";
            EXPECT_EQ(b.text(8 + row, 4, int(expected.size())), expected) << index << " row " << row;
        }
        // Taking the marker down clears the entry's flag and playing_entry whether or not the
        // entry is in view; the screen changes only if it has a row there.
        update_playing_marker(b.l, 0);
        EXPECT_EQ(e->playing, 0) << index;
        EXPECT_EQ(b.l.playing_entry, nullptr) << index;
        if (index < 10) EXPECT_EQ(b.text(8 + index, 4, 9), "         ") << index;
        else EXPECT_EQ(b.text(8, 4, 1), "x") << index;
    }
}

}  // namespace
