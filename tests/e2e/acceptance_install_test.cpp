// install through the built program: on an XT, into a directory it makes,
// with options chosen by hand and AUTOEXEC.BAT edited, the whole
// distribution copied and the driver loading from it at the next start; and
// onto a diskette in a terminal, where only QVOX.BAT is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "acceptance_support.h"
#include "demo_diskettes.h"
#include "harness.h"
#include "support/demo_distribution.h"
#include "support/temp_folder.h"
#include "support/text_search.h"

namespace {

namespace fs = std::filesystem;
using acceptance::count_of;
using acceptance::file_bytes;
using support::first_missing_in_order;
using harness::Program;

using demo::k_distribution;

using demo::answer;

// Every file below a folder, as relative paths, sorted.
std::vector<std::string> files_below(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// In a terminal the installer empties the keyboard before each read, so a
// key typed while it prints is dropped: type the first character until it is
// echoed after the prompt, then the rest.
bool type_reply(Program& p, const std::string& prompt, const std::string& reply) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        p.send(reply.substr(0, 1));
        if (p.wait_for_text(prompt + reply.substr(0, 1), 1)) {
            p.send(reply.substr(1));
            return true;
        }
    }
    return false;
}

// A key read without echo: pressed until the text that follows it shows.
bool press_until(Program& p, const std::string& key, const std::string& next) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        p.send(key);
        if (p.wait_for_text(next, 1)) return true;
    }
    return false;
}

class InstallAcceptance : public demo::DemoDiskettes {};

TEST_F(InstallAcceptance, XtWithChosenOptionsIntoANewDirectoryThroughAutoexecBat) {
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver: no DOS build";
    work.write_file("C/AUTOEXEC.BAT",
                    "@ECHO OFF\r\nPATH C:\\DOS;C:\\OLDQV\r\nC:\\OLDQV\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n\r\n"
                    "PROMPT $P$G\r\n");
    Program p("install", {.env = {{"QUAVOX_DRIVE_A", "ro:" + work.at("A").string()},
                                  {"QUAVOX_DRIVE_C", work.at("C").string()},
                                  {"QUAVOX_DEFAULT_DRIVE", "A"},
                                  {"QUAVOX_CPU", "8088"},
                                  {"QUAVOX_LPT", "1"}},
                          .terminal = false,
                          .close_input = false});
    // A reply without a drive is asked again; blanks and case do not count.
    ASSERT_TRUE(answer(p, "Destination path [ C:\\QUAVOX ]: ", "quavox\n")) << p.output();
    ASSERT_TRUE(answer(p, "Destination path [ C:\\QUAVOX ]: ", "c: \\my dir\n", 2)) << p.output();
    ASSERT_TRUE(p.wait_for_text("\nDirectory \\MYDIR has been created.\n")) << p.output();
    ASSERT_TRUE(answer(p, ". . . press any key to continue", "x", 1)) << p.output();
    ASSERT_TRUE(answer(p, "\n 2.  At boot time - install will modify your AUTOEXEC.BAT file", "9\n")) << p.output();
    ASSERT_TRUE(answer(p, "\n 2.  At boot time - install will modify your AUTOEXEC.BAT file", "2\n", 2)) << p.output();
    ASSERT_TRUE(answer(p, "Please enter number [1,2]: ", "2\n")) << p.output();
    // LPT2 (not there), IRQ 5 and pitch shifting: all three warnings; then
    // again with what the machine can take.
    ASSERT_TRUE(answer(p, "Please select the parallel printer port:", "2\n")) << p.output();
    ASSERT_TRUE(answer(p, "Please select the IRQ desired:", "2\n")) << p.output();
    ASSERT_TRUE(answer(p, "concurrent voices [1,2,3,4]: ", "3\n")) << p.output();
    ASSERT_TRUE(answer(p, "pitch shift disabled", "1\n")) << p.output();
    ASSERT_TRUE(answer(p, "Are options set correctly? [y/n]: ", "n")) << p.output();
    ASSERT_TRUE(answer(p, "Please select the parallel printer port:", "1\n", 2)) << p.output();
    ASSERT_TRUE(answer(p, "Please select the IRQ desired:", "1\n", 2)) << p.output();
    ASSERT_TRUE(answer(p, "concurrent voices [1,2,3,4]: ", "2\n", 2)) << p.output();
    ASSERT_TRUE(answer(p, "pitch shift disabled", "2\n", 2)) << p.output();
    ASSERT_TRUE(answer(p, "Are options set correctly? [y/n]: ", "y", 2)) << p.output();
    ASSERT_TRUE(answer(p, "Do you wish to install the entire QUAVOX system? [y/n]: ", "y")) << p.output();
    ASSERT_EQ(insert_both_diskettes(p), "") << p.output();
    ASSERT_TRUE(p.wait_exit(60)) << p.output();
    EXPECT_EQ(p.exit_code(), 0) << p.output() << p.errors();

    const std::string out = p.output();
    EXPECT_EQ(first_missing_in_order(
                  out, {"\n                   QUAVOX STEREO SOFTWARE INSTALLATION\n",
                        "\n\n\nDestination path [ C:\\QUAVOX ]: ", "\n\n\nDestination path [ C:\\QUAVOX ]: ",
                        "\nDirectory \\MYDIR has been created.\n",
                        "\nIn order to run application programs utilizing Quavox Stereo, the Quavox",
                        "This can be accomplished",
                        "\n\n\n\nThe recommended options for your computer are:\n",
                        "\n    Parallel port:    LPT1\n    Interrupt:        IRQ7\n    Number of voices: 2"
                        "\n    Pitch shift:      NO PITCH\n",
                        "\n\n\n\nSelected options are:\n",
                        "\n    Parallel port:    LPT2\n    Interrupt:        IRQ5\n    Number of voices: 3"
                        "\n    Pitch shift:      PITCH\n",
                        "\n WARNING:  IRQ5 may be in use and cause QUAVOX to not function\n           properly.\n",
                        "\n WARNING:  Pitch shift is not recommended for 8088/86/186 based",
                        "\n WARNING:  Specified port not found.\n",
                        "\n\n\n\nSelected options are:\n",
                        "\n    Parallel port:    LPT1\n    Interrupt:        IRQ7\n    Number of voices: 2"
                        "\n    Pitch shift:      NO PITCH\n",
                        "\n\n   Are options set correctly? [y/n]: ",
                        "\n\n\n  File C:\\AUTOEXEC.BAT was modified\n",
                        "\n\nCopying files . . . please wait",
                        "\n\nPlease insert in drive A: diskette with label DISK1 \n . . . press <ENTER> when ready",
                        "\n\nCopying files . . . please wait",
                        "\n\nPlease insert in drive A: diskette with label DISK2 \n . . . press <ENTER> when ready",
                        "\n\nCopying files . . . please wait", "\n\nInstallation complete.\n",
                        "Reboot your computer before running the Quavox utilities.\n"}),
              "")
        << out;
    // The second pass of the menus chose options the machine has: no warning.
    size_t second = out.rfind("Selected options are:");
    EXPECT_EQ(out.find("WARNING", second), std::string::npos) << out.substr(second);
    EXPECT_EQ(support::not_found_lines(out), support::driver_files_not_found()) << out;
    EXPECT_EQ(out.find("Unable"), std::string::npos) << out;

    // The old command line has gone with the empty line after it; the PATH
    // line stays; the new line is last.
    EXPECT_EQ(work.read_file("C/AUTOEXEC.BAT"),
              "@ECHO OFF\r\nPATH C:\\DOS;C:\\OLDQV\r\nPROMPT $P$G\r\nC:\\MYDIR\\QUAVOX.COM LPT1 IRQ7 VOICES2 NOPITCH\r\n");
    EXPECT_FALSE(work.exists("C/CONFIG.SYS"));

    // Every file of both diskettes but the list and the installer, byte for byte.
    std::vector<std::string> expected;
    for (const char* disk : {"DISK1", "DISK2"})
        for (const std::string& name : files_below(k_distribution / disk)) {
            if (!support::installed_from_diskette(name)) continue;
            expected.push_back(name);
            EXPECT_EQ(work.read_file("C/MYDIR/" + name), file_bytes(k_distribution / disk / name)) << name;
        }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_below(work.at("C/MYDIR")), expected);
    EXPECT_EQ(work.names("C"), (std::vector<std::string>{"AUTOEXEC.BAT", "MYDIR"}));

    // The next start reads AUTOEXEC.BAT: the driver is there for volume.
    Program v("volume", {.args = {"9"},
                         .env = {{"QUAVOX_DRIVE_C", work.at("C").string()}, {"QUAVOX_STATE", work.at("state").string()}},
                         .terminal = false});
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.exit_code(), 0) << v.output();
    EXPECT_EQ(v.output(), "");
}

// The free space asked for is 730,000 bytes, to the byte, as the drive's
// profile gives it, and the full system from both diskettes fits in it, as
// the installer promises. Nothing is written before the question here: no
// CONFIG.SYS is wanted.
TEST_F(InstallAcceptance, FullSystemNeedsAndFitsSevenHundredThirtyThousandFreeBytes) {
    for (int64_t free_bytes : {729999, 730000}) {
        SCOPED_TRACE(free_bytes);
        support::TempFolder c;
        c.make_folder("QUAVOX");
        insert_diskette("DISK1");
        Program p("install", {.env = {{"QUAVOX_DRIVE_A", "ro:" + work.at("A").string()},
                                      {"QUAVOX_DRIVE_C", "free=" + std::to_string(free_bytes) + ":" + c.str()},
                                      {"QUAVOX_DEFAULT_DRIVE", "A"}},
                              .terminal = false,
                              .close_input = false});
        ASSERT_EQ(demo::answer_up_to_the_full_system(p, '1', 'n', "\n"), "") << p.output();
        ASSERT_TRUE(answer(p, "Do you wish to install the entire QUAVOX system? [y/n]: ", "y")) << p.output();
        if (free_bytes >= 730000) {
            ASSERT_EQ(insert_both_diskettes(p), "") << p.output();
        }
        ASSERT_TRUE(p.wait_exit(60)) << p.output();
        const std::string out = p.output();
        if (free_bytes < 730000) {
            EXPECT_EQ(p.exit_code(), 1) << out;
            EXPECT_NE(out.find("\nERROR - Insufficient disk space for full system!\n        730 Kbytes are required\n"
                               "\nInstallation aborted.\n"),
                      std::string::npos)
                << out;
            EXPECT_TRUE(c.names("QUAVOX").empty());
        } else {
            EXPECT_EQ(p.exit_code(), 0) << out;
            EXPECT_NE(out.find("\n\nInstallation complete.\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("Insufficient"), std::string::npos) << out;
            EXPECT_EQ(support::not_found_lines(out), "") << out;
            for (const char* disk : {"DISK1", "DISK2"}) {
                for (const std::string& name : files_below(k_distribution / disk)) {
                    if (!support::installed_from_diskette(name)) continue;
                    EXPECT_EQ(c.read_file("QUAVOX/" + name), file_bytes(k_distribution / disk / name)) << name;
                }
            }
        }
        EXPECT_FALSE(c.exists("CONFIG.SYS"));
    }
}

// A diskette destination in a terminal: no drive test, no menu of load
// methods, no copy; QVOX.BAT on the diskette, its line ended by CR CR LF.
TEST_F(InstallAcceptance, OntoTheDisketteInATerminal) {
    fs::remove(work.at("A"));
    fs::copy(k_distribution / "DISK1", work.at("A"), fs::copy_options::recursive);
    const std::vector<std::string> before = files_below(work.at("A"));
    Program p("install", {.env = {{"QUAVOX_DRIVE_A", work.at("A").string()},
                                  {"QUAVOX_DRIVE_C", work.at("C").string()},
                                  {"QUAVOX_DEFAULT_DRIVE", "A"}}});
    ASSERT_TRUE(p.wait_for_text("Destination path [ C:\\QUAVOX ]:")) << p.screen_text();
    ASSERT_TRUE(type_reply(p, "Destination path [ C:\\QUAVOX ]: ", "a:\r")) << p.screen_text();
    ASSERT_TRUE(p.wait_for_text("press any key to continue")) << p.screen_text();
    EXPECT_NE(p.screen_text().find("This is accomplished by"), std::string::npos) << p.screen_text();
    ASSERT_TRUE(press_until(p, " ", "Please enter number [1,2]:")) << p.screen_text();
    EXPECT_NE(p.screen_text().find("Number of voices: 4"), std::string::npos) << p.screen_text();
    ASSERT_TRUE(type_reply(p, "Please enter number [1,2]: ", "1\r")) << p.screen_text();
    ASSERT_TRUE(p.wait_for_text("found on Quavox disk one")) << p.screen_text();
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
    const std::string screen = p.screen_text();
    EXPECT_NE(screen.find("Installation complete."), std::string::npos) << screen;
    EXPECT_NE(screen.find("Before running the Quavox utilities, always type:"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Do you want to have the QUAVOX driver installed"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("entire QUAVOX system"), std::string::npos) << screen;

    EXPECT_EQ(work.read_file("A/QVOX.BAT"), "QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\r\n");
    std::vector<std::string> after = before;
    after.push_back("QVOX.BAT");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(files_below(work.at("A")), after);
    EXPECT_TRUE(work.names("C").empty());
}

}  // namespace
