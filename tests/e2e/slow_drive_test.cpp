// A program at work on a slow drive (a diskette) shows what it is doing:
// the terminal follows the screen without waiting for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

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

}  // namespace
