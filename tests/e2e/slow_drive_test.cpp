// A program at work on a slow drive (a diskette) shows what it is doing:
// the terminal follows the screen without waiting for a key.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using harness::Key;
using harness::Program;

const fs::path k_demo = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";
const char* const k_wait = "Please wait - retrieving file information";

TEST(SlowDrive, PleaseWaitIsOnScreenWhileHeadersAreRead) {
    // Fifteen headers of three calls each, at 60 ms a call: near three seconds.
    Program p("listen", {.env = {{"QUAVOX_DRIVE_C", "ro,delay=60:" + k_demo.string()}}});
    ASSERT_TRUE(p.wait_for_text("A-B.QV1")) << p.screen_text();
    p.send(Key::f2);
    ASSERT_TRUE(p.wait_for_text(k_wait, 2)) << p.screen_text();
    EXPECT_EQ(p.screen_text().find("STEREO"), std::string::npos);  // the headers are still being read

    ASSERT_TRUE(p.wait_for_text("STEREO", 20)) << p.screen_text();
    EXPECT_EQ(p.screen_text().find(k_wait), std::string::npos);
    EXPECT_EQ(p.cells(9, 16, 39), " A.QV1           32020    8000  STEREO ");
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit(10));
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

// A signal while listen reads headers from a slow drive ends it through its
// own shutdown at once, not by the kill that follows the grace.
TEST(SlowDrive, ASignalDuringTheHeaderScanEndsListenThroughItsShutdown) {
    // Fifteen headers of three calls each, at 100 ms a call: seconds more than the grace.
    Program p("listen", {.env = {{"QUAVOX_DRIVE_C", "ro,delay=100:" + k_demo.string()}}});
    ASSERT_TRUE(p.wait_for_text("A-B.QV1", 20)) << p.screen_text();
    p.send(Key::f2);
    ASSERT_TRUE(p.wait_for_text(k_wait, 5)) << p.screen_text();
    p.signal(SIGTERM);
    ASSERT_TRUE(p.wait_exit(10));
    EXPECT_EQ(p.exit_signal(), 0);
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

// A signal in the middle of a copy from a slow diskette ends the installer
// at once through its Ctrl-C path: the staged CONFIG.SYS dropped with its
// line, the file being copied removed; not a kill once the grace is over.
TEST(SlowDrive, ASignalDuringACopyEndsTheInstallerThroughItsBreakPath) {
    const std::string config = "FILES=20\r\nDEVICE=C:\\OLD\\QUAVOX.SYS\r\n";
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        support::TempFolder work;
        work.write_file("A/QUAVOX.SYS", "driver");
        work.write_file("A/QUAVOX.COM", "driver");
        work.write_file("A/INSTALL.DAT", "[Disk 1]\r\nBIG.QV1\r\n");
        // Forty reads and writes of 100 ms each: seconds more than the grace a signal gives.
        work.write_file("A/BIG.QV1", std::string(640 * 1024, 'x'));
        work.write_file("C/CONFIG.SYS", config);
        Program p("install", {.env = {{"QUAVOX_DRIVE_A", "ro,delay=100:" + work.at("A").string()},
                                      {"QUAVOX_DRIVE_C", work.at("C").string()},
                                      {"QUAVOX_DEFAULT_DRIVE", "A"}},
                              .terminal = false,
                              .input = "\nx1\n1\ny\n\n",
                              .close_input = false});
        ASSERT_TRUE(p.wait_until([&] { return fs::exists(work.at("C/QUAVOX/BIG.QV1")); }, 30))
            << strsignal(sig) << "\n" << p.output();
        p.signal(sig);
        ASSERT_TRUE(p.wait_exit(10)) << strsignal(sig);
        EXPECT_EQ(p.exit_signal(), 0) << strsignal(sig);
        EXPECT_EQ(p.exit_code(), 1) << strsignal(sig) << "\n" << p.output();
        EXPECT_TRUE(std::string_view(p.output()).ends_with("\n File C:\\CONFIG.SYS was left as it was\n^C\n"))
            << strsignal(sig) << "\n" << p.output();
        EXPECT_EQ(work.read_file("C/CONFIG.SYS"), config) << strsignal(sig);
        EXPECT_EQ(work.names("C"), (std::vector<std::string>{"CONFIG.SYS", "QUAVOX"})) << strsignal(sig);
        EXPECT_EQ(work.names("C/QUAVOX"), (std::vector<std::string>{"QUAVOX.COM", "QUAVOX.SYS"})) << strsignal(sig);
    }
}

}  // namespace
