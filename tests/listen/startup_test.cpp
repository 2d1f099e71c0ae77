/*
 * Runs listen_main as a whole on an emulated machine and checks its screen, its driver calls and
 * the state it leaves behind. A test builds a ListenRun, loads the emulated unit, a FakeDriver or
 * neither, adds its files, and only then calls start(), since listen looks for the driver and
 * lists the folder while starting. An idle hook copies the screen into a Snapshot at the first
 * wait and types the key that ends the run, and ProgramEnd then tells how the vectors were left.
 * The last tests call the path, drive and critical-error functions directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/manual_time.h"
#include "listen/entry.h"
#include "listen_machine.h"
#include "machine/keys.h"
#include "soundunit/sound_unit.h"
#include "support/temp_folder.h"

namespace {

using namespace listen;

using listen_test::ListenMachine;
using listen_test::FakeDriver;

// The screen as a program left it at one moment.
struct Snapshot {
    // Rows and columns count from 1 as on the screen, so entry 0 of both arrays stays unused. The
    // row strings themselves count from 0, hence the col - 1 in text().
    std::array<std::string, 26> rows;
    std::array<std::array<uint8_t, 81>, 26> attrs{};

    // A full copy is needed because the run goes on after the first wait, and the shutdown changes
    // the video mode before the test can look.
    void take(const pc::Screen& s) {
        for (int r = 1; r <= 25; ++r) {
            rows[size_t(r)] = s.row_text(r);
            for (int c = 1; c <= 80; ++c) attrs[size_t(r)][size_t(c)] = s.attr_at(r, c);
        }
    }
    // Until take() has run the rows are empty, and substr throws for a column past 1, so this is
    // for runs that reached the main loop.
    std::string text(int row, int col, int len) const { return rows[size_t(row)].substr(size_t(col - 1), size_t(len)); }
    // The array is not bounds-checked: col + len - 1 must not pass 80.
    bool attrs_are(int row, int col, int len, uint8_t a) const {
        for (int i = 0; i < len; ++i)
            if (attrs[size_t(row)][size_t(col + i)] != a) return false;
        return true;
    }
};

// A whole run of listen: drive C: (with a folder SOUNDS) current at start,
// D: beside it, the driver as given. The screen is taken the first time the
// main loop waits for a key; then the given key ends the run.
struct ListenRun {
    // The machine is built on the three members above it, and the driver and unit on the machine.
    // Members are destroyed in reverse order, so this order keeps the machine alive until both are
    // gone.
    support::ScriptedFrontend frontend;
    support::ManualTime time;
    pc::MachineConfig config;
    std::unique_ptr<machine::Machine> machine;
    std::unique_ptr<FakeDriver> driver;
    std::unique_ptr<soundunit::SoundUnit> unit;
    support::TempFolder c_drive, d_drive, unit_folder;
    Snapshot screen;
    // Still false after start() when listen ended before it polled for a key, which is how the
    // failing start-ups are told from the others.
    bool idled = false;
    std::array<machine::FarPtr, 3> vectors_before{};  // 23h, 1Bh, 24h
    // Filled in by run_program. The vectors are judged from this record and not from the live
    // machine.
    pc::ProgramEnd end;

    // Mode 3 is also the mode listen sets, so a test that the old mode comes back has to start in
    // another one, such as 7.
    explicit ListenRun(int start_video_mode = 3) {
        config.start_video_mode = start_video_mode;
        machine = std::make_unique<machine::Machine>(frontend, time, config);
        c_drive.make_folder("SOUNDS");
        c_drive.make_folder("START");
        d_drive.make_folder("SOUNDS");
        mount('C', c_drive.str(), "\\START");
        mount('D', d_drive.str());
        machine::dos_select_drive(*machine, 2);
    }
    // Drives count from 0 here, so 'D' becomes 3. The start directory is the drive's current one
    // when listen begins.
    void mount(char letter, const std::string& folder, const std::string& start_dir = "") {
        pc::DriveConfig drive;
        drive.host_folder = folder;
        drive.start_dir = start_dir;
        machine->dos().mount(letter - 'A', drive);
    }
    // The driver to use when a test needs on_call, set_playing or a level the unit does not keep.
    // It must be loaded before start().
    void load_driver(uint8_t level = 127, uint8_t playing = 0) {
        driver = std::make_unique<FakeDriver>(*machine, level, playing);
    }
    // The emulated sound unit itself, tracing every call.
    void load_unit(int level = 127, bool playing = false) {
        soundunit::UnitOptions options;
        options.level = level;
        options.playing = playing;
        options.trace_file = unit_folder.at("trace.txt").string();
        unit = std::make_unique<soundunit::SoundUnit>(*machine, options);
    }
    // Reads the file afresh at each call. A file that is not there gives no lines, so an empty
    // result means that no driver call was traced.
    std::vector<std::string> trace() const {
        std::vector<std::string> lines;
        std::ifstream in(unit_folder.at("trace.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Runs instead of the ending key the first time the main loop waits.
    std::function<void()> at_first_wait;

    // Returns the program's exit code. The idle hook is set here and replaces one a test put on
    // the frontend itself; at_first_wait is the place for a test's own step.
    int start(const std::vector<std::string>& args, int ending_key = machine::k_key_esc) {
        frontend.on_idle_poll = [this, ending_key] {
            // Later polls change nothing, so the snapshot stays that of the first wait and the
            // ending key is typed once.
            if (idled) return;
            idled = true;
            screen.take(machine->screen());
            // The snapshot is already taken at this point. No ending key follows, so the callback
            // has to see to it that the run ends.
            if (at_first_wait) {
                at_first_wait();
                return;
            }
            frontend.type_ahead_key(ending_key);
        };
        // Keeps the script alive, so that only the ending key ends the run.
        frontend.type_on_wait_key('x');
        // Read last, after the driver and any handler of the test are in place, so that those
        // count as the state to be restored.
        for (size_t i = 0; i < 3; ++i) vectors_before[i] = machine->interrupts().get_vector(int(k_vectors[i]));
        return pc::run_program(*machine, listen::listen_main, args, &end);
    }

    // Means something only after start(). Interrupts left disabled count as a failure too, even
    // when all three vectors match.
    bool vectors_put_back() const {
        for (size_t i = 0; i < 3; ++i)
            if (!machine::same_address(end.vectors[k_vectors[i]], vectors_before[i])) return false;
        return end.interrupts_enabled;
    }
    // This DOS call counts drives from 1, so 'C' becomes 3, while mount() and current_drive()
    // count from 0. The result has no drive letter or leading backslash, as in "START".
    std::string current_dir(char letter) const {
        char out[64] = {};
        machine::dos_current_directory(*machine, letter - 'A' + 1, out);
        return out;
    }
    int current_drive() const { return machine::dos_default_drive(*machine); }

    // Ctrl-C, Ctrl-Break and critical error. Tests pick entries of vectors_before by position, so
    // the order must stay as it is.
    static constexpr size_t k_vectors[3] = {0x23, 0x1B, 0x24};
};

TEST(StartUp, WithoutTheDriverEndsAtOnceTouchingNothing) {
    ListenRun run;
    EXPECT_EQ(run.start({}), 1);
    EXPECT_EQ(run.frontend.output, "\nQUAVOX.SYS or QUAVOX.COM is not loaded\n");
    EXPECT_TRUE(run.vectors_put_back());
    EXPECT_FALSE(run.idled);
    // An event of another kind would mean that listen touched the screen before it had found its
    // driver.
    for (pc::ScreenEvent e : run.frontend.events) EXPECT_EQ(e, pc::ScreenEvent::console_output);
}

// The vector is set here, so finding it filled is not enough: listen must recognise the driver
// without calling through the vector.
TEST(StartUp, SomethingElseBehindTheDriverVectorIsNeverCalled) {
    ListenRun run;
    int calls = 0;
    run.machine->interrupts().set_vector(0x65, run.machine->interrupts().add_handler([&](machine::Regs&) { ++calls; }));
    EXPECT_EQ(run.start({}), 1);
    EXPECT_EQ(run.frontend.output, "\nQUAVOX.SYS or QUAVOX.COM is not loaded\n");
    EXPECT_EQ(calls, 0);
}

// A relative name is taken from the current directory, so SOUNDS becomes C:\START\SOUNDS\, while
// \SOUNDS starts at the root. Lower case is shown as capitals and a second argument has no effect.
TEST(StartUp, DirectoryArgumentIsListedUnderItsFullPath) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"D:"}, "D:\\"},
        {{"D:\\SOUNDS\\"}, "D:\\SOUNDS\\"},
        {{"d:\\sounds"}, "D:\\SOUNDS\\"},
        {{"SOUNDS"}, "C:\\START\\SOUNDS\\"},
        {{"\\SOUNDS", "ignored"}, "C:\\SOUNDS\\"},
        {{}, "C:\\START\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ListenRun run;
        run.c_drive.make_folder("START/SOUNDS");
        run.load_unit();
        EXPECT_EQ(run.start(c.args), 0);
        ASSERT_TRUE(run.idled);
        EXPECT_EQ(run.screen.text(4, 16, 11 + int(c.shown.size())), "DIRECTORY: " + c.shown);
        // The label takes 11 columns, so the path starts at column 27. For "D:\" the blanks then
        // run from column 30 for 48 columns, and in each case the field ends at column 77.
        EXPECT_EQ(run.screen.text(4, 27 + int(c.shown.size()), 51 - int(c.shown.size())),
                  std::string(51 - c.shown.size(), ' '));
        // The start-up drive and directory are current again.
        EXPECT_EQ(run.current_drive(), 2);
        EXPECT_EQ(run.current_dir('C'), "START");
    }
}

// The drive left current differs by case: D:\MISSING ends on D:, which is 3, as the drive is not
// put back after this failure. The drive without a disk and the 82-character path both end on C:.
TEST(StartUp, DirectoryThatCannotBeEnteredEndsWithItsMessage) {
    struct Case {
        std::string arg;
        std::string message;
        int drive_after;  // 0 = A
    } cases[] = {
        {"D:\\MISSING", "\n\nERROR - Illegal directory path specified!\n", 3},
        {"A:\\", "\n\nERROR - Disk drive not ready\n", 2},
        {"D:\\" + std::string(79, 'X'), "\n\nERROR - Illegal directory path specified!\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        ListenRun run;
        // The host folder does not exist, which makes A: a drive with no disk in it.
        run.mount('A', run.c_drive.str() + "/no-disk");
        run.load_unit();
        EXPECT_EQ(run.start({c.arg}), 1);
        EXPECT_EQ(run.frontend.output, c.message);
        EXPECT_EQ(run.current_drive(), c.drive_after);
        EXPECT_TRUE(run.vectors_put_back());
        EXPECT_FALSE(run.idled);
        // The screen stays as cleared; the mode is not set.
        EXPECT_EQ(run.machine->screen().video_mode(), 3);
        EXPECT_EQ(run.machine->screen().row_text(1).substr(0, 20), std::string(20, ' '));
        EXPECT_EQ(run.trace(), std::vector<std::string>{});
    }
}

// A critical error that is not a disk's goes on to DOS's own handler; when
// the user answers Abort there, DOS ends the program inside the handler.
TEST(StartUp, AbortAtACriticalErrorPutsEveryVectorBack) {
    ListenRun run;
    run.load_unit();
    run.at_first_wait = [&run] {
        // Typed before the error is raised, so that the answer is waiting when the prompt asks for
        // it.
        run.frontend.type_ahead("a");
        machine::Regs regs;
        // The top bit of AH marks an error that is not a disk's, which makes listen's handler pass
        // it on.
        regs.set_ah(0x80 | 0x38);
        regs.di = 2;
        run.machine->interrupts().raise(0x24, regs);
        ASSERT_EQ(regs.al(), 2);  // the answer that came back is Abort
        // Ends the run from inside the callback, without a key reaching the main loop. The 1 given
        // here is the exit code expected from start() below.
        machine::exit_program(1);  // what DOS then does
    };
    EXPECT_EQ(run.start({}), 1);
    ASSERT_TRUE(run.idled);
    EXPECT_NE(run.frontend.output.find("Abort, Retry, Fail?a"), std::string::npos) << run.frontend.output;
    EXPECT_TRUE(machine::same_address(run.end.vectors[0x1B], run.vectors_before[1]));
    EXPECT_TRUE(machine::same_address(run.end.vectors[0x23], run.vectors_before[0]));
    EXPECT_TRUE(run.end.interrupts_enabled);
}

TEST(StartUp, ADriverAlreadyPlayingIsStoppedFirst) {
    ListenRun run;
    run.load_unit(127, true);
    EXPECT_EQ(run.start({}), 0);
    std::vector<std::string> trace = run.trace();
    // Guards the two lookups below. The last line is taken with back(), so other calls may come
    // between.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "stop_all");
    EXPECT_EQ(trace[1], "enable_output 1");
    EXPECT_EQ(trace.back(), "enable_output 0");
}

// The machine as it stands at each driver call of a whole run: the driver
// calls fall between the steps of start-up and of the shutdown.
TEST(StartUp, DriverCallsFallBetweenTheDocumentedSteps) {
    // The order of the steps cannot be read from the end state, so each driver call records the
    // machine as it is then. A vector counts as hooked when it differs from the one read before
    // the run.
    struct Moment {
        int function, al;
        bool break_hooked, critical_hooked;
        int video_mode, drive;
        std::string dir_on_d;
    };
    // Starting in mode 7 tells the three stages apart: 7 before listen sets its mode, 3 while it
    // runs, and 7 again once it is restored.
    ListenRun run(7);
    run.load_driver(127, 1);
    std::vector<Moment> moments;
    // The lambda may read vectors_before although it is still empty here, because start() fills it
    // before listen makes its first call.
    run.driver->on_call = [&run, &moments](const listen_test::DriverCall& c) {
        pc::Interrupts& ints = run.machine->interrupts();
        moments.push_back({c.ah, c.al, !machine::same_address(ints.get_vector(0x23), run.vectors_before[0]),
                           !machine::same_address(ints.get_vector(0x24), run.vectors_before[2]),
                           run.machine->screen().video_mode(), run.current_drive(), run.current_dir('D')});
    };
    EXPECT_EQ(run.start({"D:\\SOUNDS"}), 0);
    // One stop for the sound left playing, then output on and output off. An exact count also
    // rules out calls at other moments.
    ASSERT_EQ(moments.size(), 3u);
    // Before anything is hooked, the sound left playing is stopped.
    EXPECT_EQ(moments[0].function, driver::k_fn_stop_all);
    EXPECT_FALSE(moments[0].break_hooked);
    EXPECT_FALSE(moments[0].critical_hooked);
    // The output goes on once the directory is current, before the mode is set.
    EXPECT_EQ(moments[1].function, driver::k_fn_enable_output);
    EXPECT_EQ(moments[1].al, 1);
    EXPECT_TRUE(moments[1].break_hooked);
    EXPECT_TRUE(moments[1].critical_hooked);
    EXPECT_EQ(moments[1].video_mode, 7);
    EXPECT_EQ(moments[1].drive, 3);
    EXPECT_EQ(moments[1].dir_on_d, "SOUNDS");
    // And off again after the critical-error vector is back, before the
    // drive, the directory, the video mode and the Ctrl-C vectors.
    EXPECT_EQ(moments[2].function, driver::k_fn_enable_output);
    EXPECT_EQ(moments[2].al, 0);
    EXPECT_TRUE(moments[2].break_hooked);
    EXPECT_FALSE(moments[2].critical_hooked);
    EXPECT_EQ(moments[2].video_mode, 3);
    EXPECT_EQ(moments[2].drive, 3);
    EXPECT_TRUE(run.vectors_put_back());
    EXPECT_EQ(run.current_drive(), 2);
}

TEST(StartUp, ADriverAtRestIsNotStopped) {
    ListenRun run;
    run.load_unit();
    EXPECT_EQ(run.start({}), 0);
    // Compares the whole trace, so a stop_all at any point of the run would fail the test.
    EXPECT_EQ(run.trace(), (std::vector<std::string>{"enable_output 1", "enable_output 0"}));
}

// The scale is not a straight proportion: that would give about 3.5 for level 30 and 11.8 for 100,
// where 7 and 14 are wanted. Levels above 127 show as 15, and one digit is padded to two columns.
TEST(StartUp, VolumeShownFromTheDriverLevel) {
    struct Case {
        uint8_t level;
        std::string shown;
    } cases[] = {{30, " 7"}, {100, "14"}, {0, " 0"}, {127, "15"}, {200, "15"}};
    for (const Case& c : cases) {
        ListenRun run;
        // The unit keeps levels of 0 to 127 only.
        if (c.level <= 127) run.load_unit(c.level);
        else run.load_driver(c.level);
        run.start({});
        EXPECT_EQ(run.screen.text(11, 69, 2), c.shown) << int(c.level);
        EXPECT_TRUE(run.screen.attrs_are(11, 69, 2, 0x0A));
    }
}

TEST(StartUp, FirstScreenOfAnEmptyFolder) {
    ListenRun run;
    run.load_unit();
    run.start({"D:\\SOUNDS"});
    const Snapshot& s = run.screen;
    struct Text {
        int row, col;
        const char* text;
        uint8_t attr;
    } texts[] = {
        {1, 20, "QUAVOX AUDIO FILE LISTEN UTILITY", 0x0F},
        {4, 16, "DIRECTORY: ", 0x0E},
        {4, 27, "D:\\SOUNDS\\", 0x03},
        {6, 17, "FILE NAME       SIZE", 0x0B},
        {11, 60, "Volume:  15", 0x0E},
        {12, 24, "   No Quavox files    ", 0x0C},
        {13, 24, "in specified directory", 0x0C},
        {13, 60, "<+> key to increase", 0x0E},
        {14, 60, "<-> key to decrease", 0x0E},
        {22, 11, "<Enter> = Play Sound     F1 = Change Directory", 0x0E},
        {23, 7, "<space bar> = Stop Sound     F2 = Toggle Information", 0x0E},
        {24, 13, "<ESC> = Quit           F3 = Toggle Loop", 0x0E},
        {24, 53, "(STATUS = OFF)", 0x0A},
        {25, 14, "Use arrow keys, PgUp/PgDn to select sounds", 0x0E},
    };
    for (const Text& t : texts) {
        int len = int(std::strlen(t.text));
        EXPECT_EQ(s.text(t.row, t.col, len), t.text);
        // The volume line has two colours. "Volume:  " fills 9 columns from 60 in 0x0E, and the
        // number begins at column 69 in 0x0A, which the volume test checks.
        if (t.row == 11) EXPECT_TRUE(s.attrs_are(t.row, t.col, 9, t.attr));
        else EXPECT_TRUE(s.attrs_are(t.row, t.col, len, t.attr)) << t.text;
    }
    EXPECT_NE(s.text(2, 19, 6), "      ");  // the maker's notice
    EXPECT_TRUE(s.attrs_are(2, 19, 6, 0x0F));
    // The double-line frame in code page 437 spans rows 7 to 18 and columns 15 to 55. Its codes
    // are above 127 and char may be signed, so each is cast before it is compared.
    EXPECT_EQ(uint8_t(s.text(7, 15, 1)[0]), 201);
    EXPECT_EQ(uint8_t(s.text(7, 55, 1)[0]), 187);
    EXPECT_EQ(uint8_t(s.text(18, 15, 1)[0]), 200);
    EXPECT_EQ(uint8_t(s.text(18, 55, 1)[0]), 188);
    EXPECT_EQ(s.text(7, 16, 39), std::string(39, char(205)));
    EXPECT_TRUE(s.attrs_are(7, 15, 41, 0x07));
    EXPECT_EQ(s.text(19, 1, 80), std::string(80, ' '));  // no totals line yet
    EXPECT_EQ(s.text(21, 1, 80), std::string(80, ' '));
}

TEST(StartUp, EveryWayOutGoesThroughTheShutdown) {
    // Esc is read as a command, while the other two are break keys; all must end with code 0 and
    // the same restored state.
    for (int key : {machine::k_key_esc, machine::k_key_ctrl_c, pc::k_key_ctrl_break}) {
        SCOPED_TRACE(key);
        ListenRun run(7);
        run.load_unit();
        run.d_drive.write_file("SOUNDS/A.QV1", ListenMachine::sound_file(1, 0, 8000));
        EXPECT_EQ(run.start({"D:\\SOUNDS"}, key), 0);
        ASSERT_TRUE(run.idled);
        EXPECT_EQ(run.screen.text(8, 16, 6), ">A.QV1");
        EXPECT_EQ(run.current_drive(), 2);
        EXPECT_EQ(run.current_dir('C'), "START");
        EXPECT_EQ(run.machine->screen().video_mode(), 7);
        EXPECT_TRUE(run.vectors_put_back());
        ASSERT_FALSE(run.trace().empty());
        EXPECT_EQ(run.trace().back(), "enable_output 0");
        // A bound on the polls shows that the key itself ended the run soon after it was typed.
        EXPECT_LT(run.frontend.idle_polls, 10);
    }
}

// Sets its own idle hook and calls run_program directly, because start() would replace the hook
// and end the run at the first poll.
TEST(MainLoop, TakesTheMarkerDownWhenTheDriverStopsPlaying) {
    ListenRun run;
    run.load_driver();
    run.d_drive.write_file("SOUNDS/A.QV1", ListenMachine::sound_file(1, 0, 8000));
    std::vector<std::string> markers;
    run.frontend.type_ahead_key(machine::k_key_enter);
    // The first poll sees the marker that Enter put up and then clears the playing flag; the
    // second must see nine blanks and types Esc. A third poll would add an entry and fail the
    // comparison.
    run.frontend.on_idle_poll = [&] {
        markers.push_back(run.machine->screen().text_at(8, 4, 9));
        if (markers.size() == 1) run.driver->set_playing(0);
        else run.frontend.type_ahead_key(machine::k_key_esc);
    };
    run.frontend.type_on_wait_key('x');
    EXPECT_EQ(pc::run_program(*run.machine, listen::listen_main, {"D:\\SOUNDS"}), 0);
    EXPECT_EQ(markers, (std::vector<std::string>{"PLAYING->", "         "}));
}

// A bare drive gains a backslash, and otherwise one trailing backslash goes, so two become one.
// The roots "C:\" and "\" keep theirs, but "AB:\" loses it: a colon before the backslash is not
// enough to keep it.
TEST(StartUp, NormalizePathTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"D:", "D:\\"},        {"C:\\", "C:\\"},           {"\\", "\\"},     {"C:\\SOUNDS\\", "C:\\SOUNDS"},
        {"SOUNDS\\", "SOUNDS"}, {"A\\", "A"},              {"\\\\", "\\"},   {"AB:\\", "AB:"},
        {":\\", ":\\"},        {"C:\\SOUNDS", "C:\\SOUNDS"}, {"", ""},       {"X", "X"},
    };
    for (const Case& c : cases) {
        // The path is changed in place and can grow, as "D:" does, so the buffer has the full
        // directory size and not just the length of the text.
        char text[k_dir_bytes] = {};
        std::snprintf(text, sizeof text, "%s", c.in);
        normalize_path(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

// The record counts drives from 1 and DOS from 0, so D: is 4 in l.current_drive and 3 in
// run.current_drive(). A path without a letter keeps the drive but still copies it to
// previous_drive.
TEST(StartUp, SelectDriveFollowsTheDriveLetter) {
    ListenRun run;
    Listen l(*run.machine);
    l.current_drive = 3;
    EXPECT_EQ(select_drive(l, "d:\\SOUNDS"), 1);
    EXPECT_EQ(l.current_drive, 4);
    EXPECT_EQ(l.previous_drive, 3);
    EXPECT_EQ(run.current_drive(), 3);
    EXPECT_EQ(select_drive(l, "SOUNDS"), 1);
    EXPECT_EQ(l.current_drive, 4);
    EXPECT_EQ(l.previous_drive, 4);
}

TEST(StartUp, CriticalErrorHandlerIgnoresDiskErrorsAndPassesOthersOn) {
    ListenRun run;
    Listen l(*run.machine);
    int previous_calls = 0;
    machine::FarPtr previous = run.machine->interrupts().add_handler([&](machine::Regs& r) {
        ++previous_calls;
        // The answer Abort, which the handler under test must hand back unchanged.
        r.set_al(2);
    });
    machine::FarPtr ours = run.machine->interrupts().add_handler([&](machine::Regs& r) { on_critical_error(l, r); });
    // The handler finds the one before it through this field, so the record must be filled in
    // before an error is raised.
    l.saved_critical_error = previous;
    l.critical_error_handler = ours;
    run.machine->interrupts().set_vector(0x24, ours);

    machine::Regs disk;
    // The top bit of AH is clear, which makes this a disk error. AL starts as 1, so the 0 checked
    // below, meaning Ignore, must have been written by the handler.
    disk.ax = 0x0001;
    run.machine->interrupts().raise(0x24, disk);
    EXPECT_EQ(l.critical_error, 10);
    EXPECT_EQ(disk.al(), 0);
    EXPECT_EQ(previous_calls, 0);

    machine::Regs other;
    other.ax = 0x8001;
    run.machine->interrupts().raise(0x24, other);
    EXPECT_EQ(l.critical_error, 11);
    EXPECT_EQ(other.al(), 2);
    EXPECT_EQ(previous_calls, 1);
    // Passing an error on must leave listen's handler in the vector, or the next disk error would
    // no longer reach it.
    EXPECT_TRUE(machine::same_address(run.machine->interrupts().get_vector(0x24), ours));
}

}  // namespace
