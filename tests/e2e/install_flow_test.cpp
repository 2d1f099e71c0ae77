// install as a user runs it, through the built program with piped standard
// input: the demo distribution onto an empty folder as C:, then listen on
// that folder as after a reboot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "demo_diskettes.h"
#include "harness.h"
#include "support/demo_distribution.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using harness::Program;

using demo::k_distribution;

using acceptance::count_of;
using demo::answer;

// Adds the installer's environment to the diskette fixture: A: is the link that insert_diskette
// repoints, C: the folder that starts empty in every test, and A: is the current drive, as when
// install is started from the diskette.
class InstallEndToEnd : public demo::DemoDiskettes {
protected:
    harness::Options install_options() {
        // QUAVOX_DEFAULT_DRIVE has to stay the last entry: the refusal test replaces it through
        // env.back(). Input is left open so that a test can go on answering while install runs.
        return {.env = {{"QUAVOX_DRIVE_A", work.at("A").string()},
                        {"QUAVOX_DRIVE_C", work.at("C").string()},
                        {"QUAVOX_DEFAULT_DRIVE", "A"}},
                .terminal = false,
                .close_input = false};
    }
};

TEST_F(InstallEndToEnd, StartedFromTheHardDiskRefuses) {
    harness::Options options = install_options();
    options.env.back() = {"QUAVOX_DEFAULT_DRIVE", "C"};
    Program p("install", options);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.output(),
              "\n\nERROR: cannot install from hard disk . . .\n"
              "\n       (1) First insert disk in drive A:"
              "\n       (2) Type A: and press <ENTER>"
              "\n       (3) Type INSTALL and press <ENTER>\n");
    // The refusal comes before anything is written to C:.
    EXPECT_TRUE(work.names("C").empty());
}

// Every answer piped in at once, as a script would: none is lost to the
// installer's emptying of the keyboard before each prompt.
TEST_F(InstallEndToEnd, AnswersPipedAtOnceWithTheBatchFile) {
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver: no DOS build";
    harness::Options options = install_options();
    // A trailing backslash is refused as DOS refuses it; the default is taken next.
    options.input = "c:\\quavox\\\n\nx3\n2\n2\n2\n3\n2\ny" "n";
    options.close_input = true;
    Program p("install", options);
    ASSERT_TRUE(p.wait_exit(30)) << p.output();
    EXPECT_EQ(p.exit_code(), 0) << p.output() << p.errors();
    EXPECT_NE(p.output().find("\n WARNING:  Specified port not found.\n"), std::string::npos) << p.output();
    const std::string note =
        "\n\nDo you wish to install the entire QUAVOX system? [y/n]: n\n"
        "\nPLEASE NOTE:\n\nBefore running the Quavox utilities, always type:\n   QVOX"
        "\nfrom within the C:\\QUAVOX directory\n";
    EXPECT_TRUE(std::string_view(p.output()).ends_with(note)) << p.output();
    EXPECT_EQ(work.read_file("C/QUAVOX/QVOX.BAT"), "QUAVOX.COM LPT2 IRQ5 VOICES3 NOPITCH\r\r\n");
    EXPECT_EQ(work.read_file("C/QUAVOX/QUAVOX.COM"), work.read_file("A/QUAVOX.COM"));
    EXPECT_EQ(work.names("C"), (std::vector<std::string>{"QUAVOX"}));
    EXPECT_EQ(work.names("C/QUAVOX"), (std::vector<std::string>{"QUAVOX.COM", "QVOX.BAT"}));
}

TEST_F(InstallEndToEnd, DemoDistributionWithAutoexecBatThenListen) {
    if (!support::demo_distribution_has("QUAVOX.COM")) GTEST_SKIP() << "the demo diskettes have no driver: no DOS build";
    Program p("install", install_options());
    ASSERT_EQ(demo::answer_up_to_the_full_system(p, '2', 'y', "\n"), "") << p.output();
    ASSERT_TRUE(answer(p, "Do you wish to install the entire QUAVOX system? [y/n]: ", "y")) << p.output();
    ASSERT_EQ(insert_both_diskettes(p), "") << p.output();
    ASSERT_TRUE(p.wait_exit(60)) << p.output();
    EXPECT_EQ(p.exit_code(), 0) << p.output() << p.errors();
    EXPECT_NE(p.output().find("\n\n File C:\\AUTOEXEC.BAT does not exist, create one? [y/n]: "), std::string::npos)
        << p.output();
    EXPECT_NE(p.output().find("\n\nInstallation complete.\n"), std::string::npos) << p.output();
    EXPECT_EQ(support::not_found_lines(p.output()), support::driver_files_not_found()) << p.output();
    EXPECT_EQ(work.read_file("C/AUTOEXEC.BAT"), "C:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n");
    EXPECT_TRUE(work.exists("C/QUAVOX/QUAVOX.COM"));
    EXPECT_TRUE(work.exists("C/QUAVOX/SOUNDS/SONG.QV2"));  // from the second diskette

    // The machine boots from that C:: AUTOEXEC.BAT loads the driver.
    Program listen("listen", {.args = {"C:\\QUAVOX\\SOUNDS"},
                              .env = {{"QUAVOX_DRIVE_C", work.at("C").string()}, {"QUAVOX_DEFAULT_DRIVE", "C"}}});
    ASSERT_TRUE(listen.wait_for_text("BEEP.QV1")) << listen.screen_text() << listen.output();
    // PINGPONG.QV1 came from the second diskette.
    for (const char* name : {"HELLO.QV1", "CHORD.QV1", "PINGPONG.QV1"})
        EXPECT_NE(listen.screen_text().find(name), std::string::npos) << name << "\n" << listen.screen_text();
    listen.send(harness::Key::esc);
    ASSERT_TRUE(listen.wait_exit());
    EXPECT_EQ(listen.exit_code(), 0);
}

}  // namespace
