// listen in a pseudo-terminal: F1, a typed path and Enter list another
// directory; a directory that does not exist is reported and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

bool blank(const Program& p, int row, int col, int len) { return p.cells(row, col, len) == std::string(size_t(len), ' '); }

const std::string k_sound(20 + 100, '\0');

TEST(ListenPath, F1ListsTheTypedDirectory) {
    support::TempFolder folder;
    folder.write_file("c/FIRST.QV1", k_sound);
    folder.write_file("c/sounds/one.qv1", k_sound);
    folder.write_file("c/sounds/TWO.QV2", k_sound + "xx");
    Program p("listen", {.args = {"C:\\"}, .env = {{"QUAVOX_DRIVE_C", folder.at("c").string()}}});
    ASSERT_TRUE(p.wait_for_text("FIRST.QV1")) << p.screen_text();

    // A directory that is not there: the status line says so, the list stays.
    p.send(Key::f1);
    ASSERT_TRUE(p.wait_for_text("Enter new directory path:")) << p.screen_text();
    EXPECT_EQ(p.cell(20, 5).fg, 12);
    p.send("\\NOPE");
    ASSERT_TRUE(p.wait_for_text("\\NOPE"));
    EXPECT_EQ(p.cells(20, 31, 5), "\\NOPE");
    EXPECT_EQ(p.cell(20, 31).fg, 7);
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_for_text("ERROR - Specified directory does not exist")) << p.screen_text();
    EXPECT_EQ(p.cells(21, 14, 43), " ERROR - Specified directory does not exist");
    EXPECT_TRUE(blank(p, 20, 5, 76));
    EXPECT_EQ(p.cells(8, 16, 10), ">FIRST.QV1");
    EXPECT_EQ(p.cells(4, 27, 4), "C:\\ ");

    // The key that opens the entry also clears the message.
    p.send(Key::f1);
    ASSERT_TRUE(p.wait_until([&p] { return blank(p, 21, 14, 51); })) << p.screen_text();
    p.send("sounds\\");
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_for_text("TWO.QV2")) << p.screen_text();
    EXPECT_EQ(p.cells(4, 27, 10), "C:\\SOUNDS\\");
    EXPECT_EQ(p.cells(8, 16, 23), ">ONE.QV1           120 ");
    EXPECT_EQ(p.cells(9, 16, 23), " TWO.QV2           122 ");
    EXPECT_TRUE(blank(p, 10, 16, 39));
    EXPECT_EQ(p.cells(19, 16, 39), "   2 sound files,       242 total bytes");
    EXPECT_TRUE(blank(p, 20, 5, 76));
    EXPECT_TRUE(blank(p, 21, 14, 51));

    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
}

}  // namespace
