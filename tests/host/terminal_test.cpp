// The harness and the host's terminal, end to end, on the suite's own probe
// program: what it draws arrives cell by cell with its colours, keys arrive
// as DOS codes, and the terminal is put back on every way out.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

void check_colours(const std::string& term) {
    SCOPED_TRACE("TERM=" + term);
    Program p("harness_probe", {.args = {"colours"}, .term = term});
    ASSERT_TRUE(p.wait_for_text("ready")) << p.screen_text();

    struct Expect {
        int row, col;
        char32_t ch;
        int cp437, fg, bg;
        bool blink;
    };
    const Expect cells[] = {
        {1, 1, U'Q', 'Q', 15, 1, false}, {1, 6, U'x', 'x', 15, 1, false},
        {2, 1, U'╔', 0xC9, 14, 4, false}, {2, 2, U'═', 0xCD, 14, 4, false}, {2, 3, U'╗', 0xBB, 14, 4, false},
        {3, 5, U'B', 'B', 12, 2, true},   {25, 80, U'Z', 'Z', 10, 0, false},
        {4, 1, U'0', '0', 0, 7, false},
    };
    for (const Expect& e : cells) {
        harness::Cell c = p.cell(e.row, e.col);
        SCOPED_TRACE(testing::Message() << "row " << e.row << " col " << e.col);
        EXPECT_EQ(c.ch, e.ch);
        EXPECT_EQ(c.cp437, e.cp437);
        EXPECT_EQ(c.fg, e.fg);
        EXPECT_EQ(c.bg, e.bg);
        EXPECT_EQ(c.blink, e.blink);
    }
    for (int fg = 1; fg < 16; ++fg) EXPECT_EQ(p.cell(4, 1 + fg).fg, fg) << "foreground " << fg;
    for (int bg = 0; bg < 8; ++bg) EXPECT_EQ(p.cell(5, 1 + bg).bg, bg) << "background " << bg;
    EXPECT_EQ(p.cell(20, 40).ch, U' ');  // never written: a blank

    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
    EXPECT_NE(p.output().find("bye"), std::string::npos);  // back on the stream face
}

TEST(Harness, FullScreenShowsCharactersAndColours) {
    for (const char* term : {"xterm-256color", "xterm-16color"}) check_colours(term);
}

TEST(Harness, EightColourTerminalShowsBrightAsBold) {
    Program p("harness_probe", {.args = {"colours"}, .term = "xterm"});
    ASSERT_TRUE(p.wait_for_text("ready"));
    EXPECT_EQ(p.cell(1, 1).fg, 15);
    EXPECT_EQ(p.cell(1, 1).bg, 1);
    EXPECT_EQ(p.cell(2, 1).fg, 14);
    EXPECT_EQ(p.cell(4, 8).fg, 7);
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, MonochromeTerminalShowsBackgroundsReversed) {
    Program p("harness_probe", {.args = {"colours"}, .term = "xterm-mono"});
    ASSERT_TRUE(p.wait_for_text("ready"));
    EXPECT_TRUE(p.cell(1, 1).reverse);   // white on blue
    EXPECT_TRUE(p.cell(5, 2).reverse);   // on blue
    EXPECT_FALSE(p.cell(5, 1).reverse);  // on black
    EXPECT_FALSE(p.cell(10, 1).reverse);
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.unrestored(), "");
}

// A terminal the screen cannot be drawn on: one line says so, and the
// program goes on, its keys still read.
TEST(Harness, TerminalWithoutAScreenIsToldOnceAndTheProgramGoesOn) {
    for (const char* term : {"dumb", "no-such-terminal", ""}) {
        SCOPED_TRACE(std::string("TERM=") + term);
        Program p("harness_probe", {.args = {"colours"}, .term = term});
        ASSERT_TRUE(p.wait_until([&] { return !p.errors().empty(); })) << p.output();
        p.send("a");
        p.send(Key::esc);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.errors(),
                  std::string("harness_probe: cannot draw the screen on this terminal (TERM=") + term +
                      "); carrying on without it\n");
        EXPECT_NE(p.output().find("bye"), std::string::npos);
        EXPECT_EQ(p.unrestored(), "");
    }
}

TEST(Harness, OnlyWhatChangedIsSentToTheTerminal) {
    Program p("harness_probe", {.args = {"colours"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    p.send("a");
    ASSERT_TRUE(p.wait_for_text("key 97"));
    size_t full = p.output().size();
    p.send("b");
    ASSERT_TRUE(p.wait_for_text("key 98"));
    size_t one_change = p.output().size() - full;
    EXPECT_LT(one_change, 100u) << "a one-cell change took " << one_change << " bytes";
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
}

TEST(Harness, KeysArriveAsDosCodes) {
    Program p("harness_probe", {.args = {"colours"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    struct Case {
        Key key;
        const char* shown;  // the last code read
    } cases[] = {
        {Key::up, "key 72 "}, {Key::page_down, "key 81 "}, {Key::f1, "key 59 "}, {Key::f10, "key 68 "},
        {Key::enter, "key 13 "}, {Key::backspace, "key 8 "}, {Key::del, "key 83 "}, {Key::center, "key 76 "},
    };
    for (const Case& c : cases) {
        p.send(c.key);
        EXPECT_TRUE(p.wait_for_text(c.shown)) << c.shown << "\n" << p.screen_text();
    }
    p.send("\xc3\xa9");  // é typed in UTF-8 is byte 130 to DOS
    EXPECT_TRUE(p.wait_for_text("key 130 "));
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
}

// Ctrl-S and Ctrl-Q, which a terminal in its usual modes takes for itself
// (output stopped, and on again), reach the program on the full screen as
// keys, and the screen goes on being drawn after them.
TEST(Harness, FlowControlKeysArriveAsKeys) {
    Program p("harness_probe", {.args = {"colours"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    struct Case {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"\x13", "key 19 "}, {"\x11", "key 17 "}, {"a", "key 97 "},
    };
    for (const Case& c : cases) {
        p.send(c.bytes);
        EXPECT_TRUE(p.wait_for_text(c.shown)) << c.shown << "\n" << p.screen_text();
    }
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, RestoredAfterCtrlC) {
    Program p("harness_probe", {.args = {"colours"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    p.send(Key::ctrl_c);  // DOS's own Ctrl-C handler ends the program
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, SigtermReachesTheProgramAsCtrlC) {
    Program p("harness_probe", {.args = {"quit-on-break"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    ASSERT_TRUE(p.wait_sleeping_in_read());
    p.signal(SIGTERM);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);  // it left through its own way out
    EXPECT_EQ(p.unrestored(), "");
}

// The program polls for keys, and so sleeps in read() between its tests:
// each stop signal, and Ctrl-\ sent as one, ends that sleep and reaches its
// Ctrl-C handler, which the next test lets it see.
TEST(Harness, EachStopSignalEndsAKeyWaitAsleepInRead) {
    for (int sig : {SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        Program p("harness_probe", {.args = {"quit-on-break"}});
        ASSERT_TRUE(p.wait_for_text("ready"));
        ASSERT_TRUE(p.wait_sleeping_in_read());
        p.signal(sig);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);  // by its own way out, not ended by the signal at the grace period's end
        EXPECT_EQ(p.unrestored(), "");
    }
}

TEST(Harness, ProgramThatIgnoresSigtermIsEndedWithTheTerminalRestored) {
    Program p("harness_probe", {.args = {"stubborn"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    p.signal(SIGTERM);
    ASSERT_TRUE(p.wait_exit(15));
    EXPECT_EQ(p.exit_signal(), SIGTERM);
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, SecondSignalEndsAtOnce) {
    Program p("harness_probe", {.args = {"stubborn"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    // Ended by the second signal; the grace period would end it by the first.
    ASSERT_TRUE(p.wait_sleeping_in_read());
    p.signal(SIGHUP);
    ASSERT_TRUE(p.wait_for_text("break seen"));
    p.signal(SIGTERM);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_signal(), SIGTERM);
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, RestoredAfterExitFromDeepInsideAndAfterACrash) {
    {
        Program p("harness_probe", {.args = {"deep-exit"}});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 7);
        EXPECT_EQ(p.unrestored(), "");
    }
    struct Case {
        const char* mode;
        int sent;  // sent once the screen is up; 0 for none
        int ends_by;
    } cases[] = {
        {"crash", 0, SIGABRT},
        {"overflow", 0, SIGSEGV},  // the handler has a stack of its own
        {"colours", SIGUSR1, SIGUSR1},
        {"colours", SIGXFSZ, SIGXFSZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.sent);
        Program p("harness_probe", {.args = {c.mode}});
        if (c.sent) {
            ASSERT_TRUE(p.wait_for_text("ready"));
            p.signal(c.sent);
        }
        ASSERT_TRUE(p.wait_exit());
        if (c.ends_by == SIGSEGV && p.exit_signal() == 0) {
            EXPECT_NE(p.exit_code(), 0);  // a sanitizer reports the overflow and exits
        } else {
            EXPECT_EQ(p.exit_signal(), c.ends_by);
        }
        EXPECT_EQ(p.unrestored(), "");
    }
}

// Started under nohup, say: what was ignored from the start stays ignored,
// whether its handler would stop, quit or end as a crash.
TEST(Harness, SignalsIgnoredFromTheStartStayIgnored) {
    for (int sig : {SIGHUP, SIGQUIT, SIGUSR1}) {
        SCOPED_TRACE(sig);
        struct sigaction ignore {}, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(sig, &ignore, &previous);
        Program p("harness_probe", {.args = {"colours"}});
        sigaction(sig, &previous, nullptr);
        ASSERT_TRUE(p.wait_for_text("ready"));
        p.signal(sig);
        p.send("a");
        ASSERT_TRUE(p.wait_for_text("key 97 ")) << p.screen_text();
        p.send(Key::esc);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.unrestored(), "");
    }
}

// While stopped the terminal is the shell's, which sets its own modes;
// continued, the program has its screen and its keys back.
TEST(Harness, StoppedAndContinuedTheScreenAndKeysAreTheProgramsAgain) {
    Program p("harness_probe", {.args = {"colours"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    ASSERT_TRUE(p.wait_sleeping_in_read());
    p.signal(SIGSTOP);
    ASSERT_TRUE(p.wait_stopped());
    p.set_initial_modes();
    p.signal(SIGCONT);
    p.send("a");  // with the shell's modes it would wait, echoed, for a line end
    ASSERT_TRUE(p.wait_for_text("key 97 ")) << p.screen_text();
    EXPECT_EQ(p.cell(1, 1).ch, U'Q');
    EXPECT_EQ(p.cell(1, 1).bg, 1);

    // A stop asked for by kill -TSTP. Here, outside any shell's job control,
    // the kernel does not stop the program; it must come back all the same.
    ASSERT_TRUE(p.wait_sleeping_in_read());
    p.signal(SIGTSTP);
    p.send("b");
    ASSERT_TRUE(p.wait_for_text("key 98 ")) << p.screen_text();
    EXPECT_EQ(p.cell(2, 1).ch, U'╔');
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

// Run with & from a shell with job control, a program that never touched
// the terminal's modes does not set them at its end, for which the terminal
// would stop it.
TEST(Harness, RunInTheBackgroundItEndsWithoutBeingStopped) {
    std::string command = harness::program_path("harness_probe") + " machine & wait $!; echo status=$?";
    // The shell controls jobs on the terminal of its standard error.
    Program shell("/bin/bash", {.args = {"--norc", "-m", "-c", command}, .stderr_on_terminal = true});
    ASSERT_TRUE(shell.wait_exit());
    EXPECT_NE(shell.output().find("driver=1"), std::string::npos) << shell.output();
    EXPECT_NE(shell.output().find("status=0"), std::string::npos) << shell.output();
}

TEST(Harness, SmallTerminalAsksForRoomAndRedrawsWhenItFits) {
    Program p("harness_probe", {.args = {"colours"}, .rows = 20, .cols = 70});
    ASSERT_TRUE(p.wait_for_text("at least 80x24"));
    ASSERT_TRUE(p.wait_sleeping_in_read());
    p.resize(30, 100);
    ASSERT_TRUE(p.wait_for_text("ready")) << p.screen_text();
    // Centred: 30 rows give 2 blank rows above, 100 columns 10 blank columns to the left.
    EXPECT_EQ(p.cell(3, 11).ch, U'Q');
    EXPECT_EQ(p.cell(3, 11).bg, 1);
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.unrestored(), "");
}

// On 80x24 the first blank row goes, whatever the program: here row 6, so
// rows 1 to 5 stay and those below move up one.
TEST(Harness, TerminalOneRowShortLeavesOutTheFirstBlankRow) {
    Program p("harness_probe", {.args = {"colours"}, .rows = 24});
    ASSERT_TRUE(p.wait_for_text("ready")) << p.screen_text();
    EXPECT_EQ(p.cell(1, 1).ch, U'Q');
    EXPECT_EQ(p.cell(5, 8).bg, 7);       // the last of row 5's backgrounds
    EXPECT_EQ(p.cells(9, 1, 5), "ready");  // row 10
    EXPECT_EQ(p.cell(24, 80).ch, U'Z');  // row 25's last cell
    EXPECT_EQ(p.cell(24, 80).fg, 10);
    p.send("a");
    ASSERT_TRUE(p.wait_for_text("key 97"));
    EXPECT_EQ(p.cells(11, 1, 6), "key 97");  // row 12
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, StreamFaceWithPipes) {
    Program p("harness_probe",
              {.args = {"stream"}, .terminal = false, .input = "hello\n\x1b[A\n\x1b"});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.output(),
              "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x80 ok\n"
              "waiting=0\n"  // piped input is typed only when the program waits
              "line=[hello]\n"
              "key=0\nkey=72\nkey=13\nkey=27\n");
}

TEST(Harness, StreamFaceEndOfInputActsAsCtrlC) {
    Program p("harness_probe", {.args = {"stream"}, .terminal = false, .input = "x\n"});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);  // DOS's Ctrl-C handler
    EXPECT_NE(p.output().find("line=[x]\n"), std::string::npos);
}

// A program that polls in a loop is waiting for a key: piped keys reach it,
// and the end of the input reaches it as Ctrl-C.
TEST(Harness, StreamFacePipedKeysReachAProgramThatPolls) {
    {
        Program p("harness_probe", {.args = {"poll-keys"}, .terminal = false, .input = "a\x1b[Bb\x1b"});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.output(), "key=97\nkey=0\nkey=80\nkey=98\nkey=27\n");
    }
    {
        Program p("harness_probe", {.args = {"poll-keys"}, .terminal = false, .input = "a"});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 1);  // DOS's Ctrl-C handler
        EXPECT_EQ(p.output(), "key=97\n^C\n");
    }
    {
        Program p("harness_probe", {.args = {"quit-on-break"}, .terminal = false});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);  // left by its own way out, as listen does
    }
}

// The key test of a program that polls sleeps until something can change,
// and the time of day is one such thing for a program that watches it: it
// sees the clock move, second after second, with no key typed.
TEST(Harness, ProgramThatPollsTheKeyboardWhileItWatchesTheClockSeesItMove) {
    Program p("harness_probe", {.args = {"clock-and-keys"}});
    ASSERT_TRUE(p.wait_for_text("ready")) << p.screen_text();
    ASSERT_TRUE(p.wait_for_text("clock moved 3")) << p.screen_text();
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, StreamFaceOnATerminalEditsLines) {
    Program p("harness_probe", {.args = {"stream"}});
    ASSERT_TRUE(p.wait_for_text("waiting=0"));
    p.send("helo\x7flo\r");  // the terminal's own editing: a rubout
    ASSERT_TRUE(p.wait_for_text("line=[hello]"));
    p.send(Key::down);
    ASSERT_TRUE(p.wait_for_text("key=80"));
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

// Carriage return and line feed end one line, however they arrive: typed
// ahead while a key was read (the terminal leaves the return as it is), or
// split across two writes of a pipe.
TEST(Harness, StreamFaceReturnEndsALineHoweverItArrives) {
    {
        Program p("harness_probe", {.args = {"key-then-lines"}});
        ASSERT_TRUE(p.wait_for_text("ready"));  // reading keys, so the terminal passes the return as it is
        p.send("kx\r");
        ASSERT_TRUE(p.wait_for_text("line=[x]")) << p.output();
        p.send("y\r");
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_NE(p.output().find("line=[y]"), std::string::npos) << p.output();
        EXPECT_EQ(p.unrestored(), "");
    }
    {
        Program p("harness_probe", {.args = {"key-then-lines"}, .terminal = false, .close_input = false});
        p.send("k");
        ASSERT_TRUE(p.wait_for_text("key=107\n"));
        p.send("a\r");
        ASSERT_TRUE(p.wait_for_text("line=[a]\n"));
        p.send("\nb\r\n");
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.output(), "ready\nkey=107\nline=[a]\nline=[b]\n");
    }
}

TEST(Harness, StreamFaceSigtermWhileALineIsTypedActsAsCtrlC) {
    Program p("harness_probe", {.args = {"stream"}});
    ASSERT_TRUE(p.wait_for_text("waiting=0"));
    p.send("half a li");
    p.signal(SIGTERM);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);  // DOS's Ctrl-C handler
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, FullScreenLineIsEditedAndShownWhileTyped) {
    Program p("harness_probe", {.args = {"line"}});
    ASSERT_TRUE(p.wait_for_text("ready"));
    p.send("abx");
    ASSERT_TRUE(p.wait_until([&] { return p.row_text(15).rfind("abx", 0) == 0; })) << p.screen_text();
    p.send(Key::backspace);
    p.send("c\r");
    ASSERT_TRUE(p.wait_for_text("typed [abc]")) << p.screen_text();
    EXPECT_EQ(p.cell(16, 1).fg, 14);
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

TEST(Harness, BadProfileValueStopsBeforeTheProgram) {
    Program p("harness_probe", {.args = {"machine"}, .env = {{"QUAVOX_LPT", "4"}}, .terminal = false});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 2);
    EXPECT_EQ(p.output(), "");
    EXPECT_NE(p.errors().find("QUAVOX_LPT"), std::string::npos);
}

// The machine the host builds: the driver as drive C:'s start-up files say,
// and the default C: that reaches the working directory and host paths.
TEST(HostMachine, DriverLoadsAsDriveCStartUpFilesSay) {
    support::TempFolder c;
    auto driver_line = [&](std::vector<std::pair<std::string, std::string>> env) {
        env.push_back({"QUAVOX_DRIVE_C", c.str()});
        Program p("harness_probe", {.args = {"machine"}, .env = env, .terminal = false});
        EXPECT_TRUE(p.wait_exit());
        std::string out = p.output();
        return out.substr(0, out.find('\n'));
    };
    EXPECT_EQ(driver_line({}), "driver=1");  // no start-up files: loaded as by default
    c.write_file("AUTOEXEC.BAT", "PROMPT $P$G\r\n");
    EXPECT_EQ(driver_line({}), "driver=0");
    c.write_file("CONFIG.SYS", "device=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n");
    EXPECT_EQ(driver_line({}), "driver=0");  // the file it names is not there
    c.write_file("QUAVOX/QUAVOX.SYS", "driver");
    EXPECT_EQ(driver_line({}), "driver=1");
    EXPECT_EQ(driver_line({{"QUAVOX_DRIVER", "off"}}), "driver=0");
}

TEST(HostMachine, DefaultDriveCIsTheHostRootAtTheWorkingDirectory) {
    support::TempFolder folder;
    folder.make_folder("work");
    folder.make_folder("sounds");
    std::string sounds = std::filesystem::canonical(folder.at("sounds")).string();
    Program p("harness_probe", {.args = {"machine", sounds, "rel/dir"}, .cwd = folder.at("work").string(),
                                .terminal = false});
    ASSERT_TRUE(p.wait_exit());
    std::string dos_sounds = "C:" + sounds;
    for (char& ch : dos_sounds)
        if (ch == '/') ch = '\\';
    std::string out = p.output();
    EXPECT_NE(out.find("cwd=C:\\"), std::string::npos) << out;
    EXPECT_NE(out.find("\\WORK\n"), std::string::npos) << out;
    EXPECT_NE(out.find("arg=[" + dos_sounds + "]"), std::string::npos) << out;
    EXPECT_NE(out.find("arg=[rel/dir]"), std::string::npos) << out;
}

// A missing sound card never stops a program: one line when it first plays
// something, then on without sound; a program that plays nothing hears
// nothing of it.
TEST(HostAudio, DeviceOrOneLineAndSilence) {
    struct Case {
        const char* what;  // the probe's part: plays a sound, or only looks at the machine
        const char* audio;
        const char* sdl_driver;
        int exit_code;
        const char* error;  // what standard error holds; "" for nothing
    } cases[] = {
        {"play", "auto", "dummy", 0, ""},
        {"play", "auto", "no-such-driver", 0, "harness_probe: no audio device; carrying on without sound ("},
        {"machine", "auto", "no-such-driver", 0, ""},
        {"play", "none", "no-such-driver", 0, ""},
        {"machine", "wav:/no/such/folder/out.wav", "dummy", 2,
         "harness_probe: QUAVOX_AUDIO=wav:/no/such/folder/out.wav: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.audio + " " + c.sdl_driver);
        Program p("harness_probe", {.args = {c.what},
                                    .env = {{"QUAVOX_AUDIO", c.audio}, {"SDL_AUDIODRIVER", c.sdl_driver}},
                                    .terminal = false,
                                    .close_input = false});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), c.exit_code);
        std::string errors = p.errors();
        if (*c.error == 0) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors.rfind(c.error, 0), 0u) << errors;
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
        if (c.exit_code == 0) {
            std::string first_words = std::string(c.what) == "play" ? "played in " : "driver=1\n";
            EXPECT_EQ(p.output().rfind(first_words, 0), 0u) << p.output();
        }
    }
}

// The unit's own files: a trace file that cannot be opened, or a state
// folder that cannot be had, is a bad value and stops before the program; a
// trace that cannot be written stops the program at that call; a level that
// cannot be kept is said once, at the end, and changes nothing else.
TEST(HostUnitFiles, TraceFileStopsAndALevelNotKeptIsToldAtTheEnd) {
    {
        Program p("harness_probe", {.args = {"machine"}, .env = {{"QUAVOX_TRACE", "/no/such/folder/trace.txt"}},
                                    .terminal = false});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 2);
        EXPECT_EQ(p.output(), "");
        std::string errors = p.errors();
        EXPECT_EQ(errors.rfind("harness_probe: QUAVOX_TRACE=/no/such/folder/trace.txt: ", 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    {
        support::TempFolder folder;
        folder.write_file("a-file", "x");
        struct Case {
            std::string name, value, error;
        };
        const Case cases[] = {
            {"QUAVOX_STATE", folder.at("a-file").string(),
             "volume: QUAVOX_STATE=" + folder.at("a-file").string() + ": not a folder\n"},
            {"QUAVOX_STATE", folder.at("a-file/quavox").string(),
             "volume: QUAVOX_STATE=" + folder.at("a-file/quavox").string() + ": cannot be made: Not a directory\n"},
            {"QUAVOX_TRACE", "/dev/full", "volume: QUAVOX_TRACE=/dev/full: cannot write the trace file: No space left on device\n"},
        };
        for (const Case& c : cases) {
            Program v("volume", {.args = {"5"}, .env = {{c.name, c.value}}, .terminal = false});
            ASSERT_TRUE(v.wait_exit());
            EXPECT_EQ(v.exit_code(), 2) << c.value;
            EXPECT_EQ(v.output(), "") << c.value;
            EXPECT_EQ(v.errors(), c.error);
        }
    }
    {
        support::TempFolder folder;
        folder.make_folder("state/level");  // where the level would go
        Program v("volume", {.args = {"5"}, .env = {{"QUAVOX_STATE", folder.at("state").string()}}, .terminal = false});
        ASSERT_TRUE(v.wait_exit());
        EXPECT_EQ(v.exit_code(), 0);
        std::string errors = v.errors();
        EXPECT_EQ(errors.rfind("volume: ", 0), 0u) << errors;
        EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

}  // namespace
