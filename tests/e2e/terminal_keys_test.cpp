// The host's keyboard as a terminal user meets it: Alt keys, Esc alone and
// cut-off sequences in listen; the line editing keys and Ctrl-C at an
// install prompt; each program started with standard input, output or
// error closed or on /dev/null; a whole installation in one terminal,
// changing diskettes with Ctrl-F4.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "acceptance_support.h"
#include "demo_diskettes.h"
#include "harness.h"
#include "support/demo_distribution.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using harness::Key;
using harness::Program;

const fs::path k_demo = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";

// The list row drawn highlighted (its '>' at column 16), or -1.
int highlighted_row(const Program& p) {
    for (int r = 0; r < 10; ++r)
        if (p.cell(8 + r, 16).cp437 == '>') return r;
    return -1;
}

void pause_past_esc_delay() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// Alt+F and Alt+X are extended keys listen has no use for; Esc and [ cut
// off is what Alt+[ sends. None of them ends listen; Esc alone does.
TEST(TerminalKeys, AltKeysAndBrokenSequencesDoWhatThePcKeysWould) {
    Program p("listen", {.args = {"C:\\"}, .env = {{"QUAVOX_DRIVE_C", k_demo.string()}}});
    ASSERT_TRUE(p.wait_until([&] { return highlighted_row(p) == 0; })) << p.screen_text();
    for (const char* bytes : {"\x1b" "f", "\x1bx", "\x1b["}) {
        p.send(bytes);
        pause_past_esc_delay();
    }
    p.send(Key::down);
    ASSERT_TRUE(p.wait_until([&] { return highlighted_row(p) == 1; })) << p.screen_text();
    EXPECT_TRUE(p.running());
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

class InstallPrompt : public demo::DemoDiskettes {
protected:
    harness::Options install_options() {
        return {.env = {{"QUAVOX_DRIVE_A", work.at("A").string()},
                        {"QUAVOX_DRIVE_C", work.at("C").string()},
                        {"QUAVOX_DEFAULT_DRIVE", "A"}}};
    }
    static constexpr const char* k_prompt = "Destination path [ C:\\QUAVOX ]: ";
};

// Typed at the terminal, pieces apart by more than the Esc delay: the reply
// install receives names the folder it creates. Esc shows "\" and starts
// the line again below.
TEST_F(InstallPrompt, LineEditingKeysGiveTheReplyDosWould) {
    struct Case {
        std::vector<const char*> pieces;
        const char* folder;  // of the reply C:FOLDER
        const char* shown;   // the prompt's line afterwards
    } cases[] = {
        {{"C:\\BACKX\x7f\r"}, "\\BACK", "C:\\BACK"},
        {{"C:\\CTRLHX\b\r"}, "\\CTRLH", "C:\\CTRLH"},
        {{"C:\\LEFTXY\x1b[D\x1b[D\r"}, "\\LEFT", "C:\\LEFT"},
        {{"C:\\WRONG", "\x1b", "C:\\ESC\r"}, "\\ESC", "C:\\WRONG\\"},
        {{"C:\\IGN\x1b[A\x1b[B\x1bOP\x1b[3~\x1b[H\x1b[F\x1b[15~\x1b[2~\x1b[6~ORED\r"}, "\\IGNORED", "C:\\IGNORED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Program p("install", install_options());
        ASSERT_TRUE(p.wait_for_text(k_prompt)) << p.screen_text();
        for (const char* piece : c.pieces) {
            p.send(piece);
            pause_past_esc_delay();
        }
        std::string created = std::string("Directory ") + c.folder + " has been created.";
        ASSERT_TRUE(p.wait_for_text(created)) << p.screen_text();
        EXPECT_NE(p.screen_text().find(std::string(k_prompt) + c.shown + " "), std::string::npos) << p.screen_text();
        EXPECT_EQ(p.screen_text().find("[D"), std::string::npos) << p.screen_text();
        p.send(Key::ctrl_c);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 1);
        EXPECT_EQ(p.unrestored(), "");
    }
}

TEST_F(InstallPrompt, CtrlCIsEchoedOnce) {
    Program p("install", install_options());
    ASSERT_TRUE(p.wait_for_text(k_prompt)) << p.screen_text();
    p.send("ab");
    p.send(Key::ctrl_c);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 1);
    EXPECT_EQ(acceptance::count_of(p.output(), "^C"), 1) << p.output();
    EXPECT_NE(p.screen_text().find(std::string(k_prompt) + "ab^C"), std::string::npos) << p.screen_text();
    EXPECT_TRUE(work.names("C").empty());
    EXPECT_EQ(p.unrestored(), "");
}

// An interactive shell with job control in the terminal: Ctrl-Z stops the
// program and gives the shell its prompt; fg brings the full screen back
// whole (the stream face goes on where it was), and the keys act again.
TEST(TerminalKeys, CtrlZSuspendsAndFgBringsTheScreenBack) {
    struct Case {
        const char* command;
        bool installs;
        const char* ready;  // on the screen once it runs
        const char* key;    // typed after fg
        const char* after;  // on the screen then; null: the screen changed
        const char* leave;  // typed last
        int code;
    } cases[] = {
        {"listen 'C:\\'", false, "QUAVOX AUDIO FILE LISTEN UTILITY", "\x1b[B", nullptr, "\x1b", 0},
        {"volume", false, "ESCAPE", "\x1b[B", nullptr, "\x1b", 0},
        {"install", true, "Destination path [ C:\\QUAVOX ]: ", "C:\\SUSPEND\r",
         "Directory \\SUSPEND has been created.", "\x03", 1},
    };
    const fs::path distribution = fs::path(QUAVOX_SAMPLES_DIR) / "distribution" / "DISK1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        support::TempFolder hard_disk;
        Program shell("/bin/bash", {.args = {"--norc", "--noprofile", "-i"},
                                    .env = {{"PS1", "$ "}, {"HISTFILE", "/dev/null"},
                                            {"PATH", harness::program_path("") + ":/usr/bin:/bin"},
                                            {"QUAVOX_DRIVE_A", distribution.string()},
                                            {"QUAVOX_DRIVE_C", c.installs ? hard_disk.str() : k_demo.string()},
                                            {"QUAVOX_DEFAULT_DRIVE", c.installs ? "A" : "C"}},
                                    .stderr_on_terminal = true});
        ASSERT_TRUE(shell.wait_for_text("$ ")) << shell.screen_text();
        shell.send(std::string(c.command) + "\r");
        ASSERT_TRUE(shell.wait_for_text(c.ready)) << shell.screen_text();
        const std::string first_screen = shell.screen_text();
        shell.send("\x1a");
        ASSERT_TRUE(shell.wait_for_text("Stopped")) << shell.screen_text();
        shell.send("fg\r");
        if (!c.installs) {
            ASSERT_TRUE(shell.wait_until([&] { return shell.screen_text() == first_screen; })) << shell.screen_text();
        }
        shell.send(c.key);
        if (c.after) {
            ASSERT_TRUE(shell.wait_for_text(c.after)) << shell.screen_text();
        } else {
            ASSERT_TRUE(shell.wait_until([&] { return shell.screen_text() != first_screen; })) << shell.screen_text();
        }
        int prompts = acceptance::count_of(shell.output(), "$ ");
        shell.send(c.leave);
        ASSERT_TRUE(shell.wait_until([&] { return acceptance::count_of(shell.output(), "$ ") > prompts; }))
            << shell.screen_text();
        shell.send("echo status=$?.\r");
        ASSERT_TRUE(shell.wait_for_text("status=" + std::to_string(c.code) + ".")) << shell.screen_text();
        shell.send("exit\r");
        ASSERT_TRUE(shell.wait_exit());
    }
}

// Drive A: is given both demo diskettes; Ctrl-F4 at the installer's
// request puts the second in, and says so on the terminal.
TEST(TerminalKeys, WholeInstallationChangingDiskettesWithCtrlF4) {
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver: no DOS build";
    const fs::path distribution = fs::path(QUAVOX_SAMPLES_DIR) / "distribution";
    ASSERT_TRUE(fs::is_directory(distribution / "DISK2")) << "the build lays out " << distribution;
    support::TempFolder work;
    work.make_folder("C");
    Program p("install", {.env = {{"QUAVOX_DRIVE_A", "ro:" + (distribution / "DISK1").string() + ";" +
                                                         (distribution / "DISK2").string()},
                                  {"QUAVOX_DRIVE_C", work.at("C").string()},
                                  {"QUAVOX_DEFAULT_DRIVE", "A"}},
                          .stderr_on_terminal = true});
    ASSERT_EQ(demo::answer_up_to_the_full_system(p, '2', 'y', "\r"), "") << p.screen_text();
    ASSERT_TRUE(demo::answer(p, "Do you wish to install the entire QUAVOX system? [y/n]: ", "y")) << p.screen_text();
    ASSERT_TRUE(demo::answer(p, "diskette with label DISK1 ", "\r")) << p.screen_text();
    ASSERT_TRUE(demo::answer(p, "diskette with label DISK2 ", "\x1b[1;5S")) << p.screen_text();
    ASSERT_TRUE(p.wait_for_text("install: diskette 2 of 2 (DISK2) is in drive A:")) << p.screen_text();
    int said_on = 0;  // a line of its own, not glued to the prompt
    for (int row = 1; row <= 25; ++row)
        if (p.row_text(row).rfind("install: diskette 2 of 2", 0) == 0) said_on = row;
    EXPECT_NE(said_on, 0) << p.screen_text();
    p.send("\r");
    ASSERT_TRUE(p.wait_exit(60)) << p.screen_text();
    EXPECT_EQ(p.exit_code(), 0) << p.screen_text();
    EXPECT_NE(p.output().find("Installation complete."), std::string::npos) << p.screen_text();
    // Only a driver file that the diskettes lack, if any.
    EXPECT_EQ(acceptance::count_of(p.output(), "not found"), int(support::drivers_missing_from_demo_distribution().size()))
        << p.screen_text();
    EXPECT_TRUE(work.exists("C/QUAVOX/QUAVOX.COM"));
    EXPECT_TRUE(work.exists("C/QUAVOX/SOUNDS/SONG.QV2"));  // from the second diskette
    EXPECT_EQ(p.unrestored(), "");
}

// quavox try-install: the installer's first clear wipes what the front
// command said, so the way to change diskettes is said again at each
// diskette prompt, while drive A: has another to put in.
TEST(TerminalKeys, TryInstallSaysCtrlF4AtEachDiskettePrompt) {
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver: no DOS build";
    support::TempFolder tmp;
    Program p("quavox", {.args = {"try-install"}, .env = {{"TMPDIR", tmp.str()}}, .stderr_on_terminal = true});
    const std::string hint = "quavox try-install: Ctrl-F4 puts diskette 2 of 2 in drive A:";
    ASSERT_EQ(demo::answer_up_to_the_full_system(p, '2', 'y', "\r"), "") << p.screen_text();
    EXPECT_EQ(acceptance::count_of(p.output(), "Ctrl-F4 puts diskette"), 0) << "said before any diskette prompt";
    ASSERT_TRUE(demo::answer(p, "Do you wish to install the entire QUAVOX system? [y/n]: ", "y")) << p.screen_text();
    for (const char* label : {"DISK1", "DISK2"}) {
        SCOPED_TRACE(label);
        std::string prompt = std::string("diskette with label ") + label + " ";
        ASSERT_TRUE(p.wait_until([&] { return acceptance::count_of(p.output(), prompt) == 1; }, 20)) << p.screen_text();
        // On the screen, on a line of its own below the prompt.
        ASSERT_TRUE(p.wait_until([&] {
            auto [row, col] = p.cursor();
            return row > 1 && p.row_text(row - 1).rfind(hint, 0) == 0;
        })) << p.screen_text();
        EXPECT_NE(p.screen_text().find(prompt), std::string::npos) << p.screen_text();
        if (std::string(label) == "DISK2") {
            p.send("\x1b[1;5S");
            ASSERT_TRUE(p.wait_for_text("quavox try-install: diskette 2 of 2 (DISK2) is in drive A:")) << p.screen_text();
        }
        p.send("\r");
    }
    ASSERT_TRUE(p.wait_exit(60)) << p.screen_text();
    EXPECT_EQ(p.exit_code(), 0) << p.screen_text();
    EXPECT_NE(p.output().find("Installation complete."), std::string::npos) << p.screen_text();
    EXPECT_EQ(acceptance::count_of(p.output(), "Ctrl-F4 puts diskette"), 2) << p.screen_text();
    EXPECT_EQ(p.unrestored(), "");
}

// On the full screen the word of the change covers the bottom row until
// the program draws there.
TEST(TerminalKeys, CtrlF4OnTheFullScreenSaysWhichDisketteIsIn) {
    support::TempFolder work;
    work.make_folder("one");
    work.make_folder("two");
    Program p("listen", {.args = {"C:\\"},
                         .env = {{"QUAVOX_DRIVE_C", k_demo.string()},
                                 {"QUAVOX_DRIVE_A", work.at("one").string() + ";" + work.at("two").string()}}});
    ASSERT_TRUE(p.wait_until([&] { return highlighted_row(p) == 0; })) << p.screen_text();
    p.send("\x1b[1;5S");
    ASSERT_TRUE(p.wait_for_text(" diskette 2 of 2 (two) is in drive A:")) << p.screen_text();
    EXPECT_EQ(p.cell(25, 2).bg, 7);
    p.send(Key::down);  // a key for listen still
    ASSERT_TRUE(p.wait_until([&] { return highlighted_row(p) == 1; })) << p.screen_text();
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

// Started from a shell with one of the standard files closed or on
// /dev/null. Input that ends is Ctrl-C: listen and the volume slider leave
// through their shutdown with 0, install through DOS's break handling with
// 1. With output gone the keys still come from the terminal.
TEST(TerminalKeys, ClosedOrEmptyStandardFilesEndWithTheDocumentedCode) {
    const fs::path distribution = fs::path(QUAVOX_SAMPLES_DIR) / "distribution" / "DISK1";
    struct Case {
        const char* program;
        const char* argument;  // empty: none
        const char* redirect;
        const char* keys;      // typed once it runs
        int code;
    } cases[] = {
        {"listen", "'C:\\'", "<&-", "", 0},       {"listen", "'C:\\'", "</dev/null", "", 0},
        {"listen", "'C:\\'", ">/dev/null", "\x1b", 0}, {"listen", "'C:\\'", ">&-", "\x1b", 0},
        {"listen", "'C:\\'", "2>&-", "\x1b", 0},
        {"volume", "", "<&-", "", 0},             {"volume", "", "</dev/null", "", 0},
        {"volume", "", ">/dev/null", "\x1b", 0}, {"volume", "", ">&-", "\x1b", 0},
        {"install", "", "<&-", "", 1},            {"install", "", "</dev/null", "", 1},
        {"install", "", ">/dev/null", "\x03", 1}, {"install", "", ">&-", "\x03", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.redirect);
        std::string command = "exec " + harness::program_path(c.program) + " " + c.argument + " " + c.redirect;
        Program p("/bin/bash", {.args = {"--norc", "-c", command},
                                .env = {{"QUAVOX_DRIVE_C", k_demo.string()},
                                        {"QUAVOX_DRIVE_A", distribution.string()},
                                        {"QUAVOX_DEFAULT_DRIVE", c.program == std::string("install") ? "A" : "C"}}});
        if (*c.keys) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            p.send(c.keys);
        }
        ASSERT_TRUE(p.wait_exit(5)) << p.screen_text() << p.errors();
        EXPECT_EQ(p.exit_code(), c.code) << p.screen_text() << p.errors();
        EXPECT_EQ(p.unrestored(), "");
    }
}

}  // namespace
