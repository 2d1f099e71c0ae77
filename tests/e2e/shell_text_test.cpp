// What the shell left on the terminal is gone once a program's screen is up,
// wherever that screen is blank: in the margins of a terminal larger than the
// screen, around the request of one too small, and inside the screen itself.
// The terminals here have no alternate page, so the shell's text is on the
// very page the program draws on; ansi+cup has neither a clear nor an
// erase-to-end, only cursor addressing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Program;

const fs::path k_demo = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";

// Rows of '#', a character neither program shows, filling the terminal.
std::string shell_text(int rows, int cols) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) text += "\r\n";
        text += std::string(size_t(cols - 1), '#');
    }
    return text;
}

struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* term;
    int rows, cols;
    const char* shown;  // text that says the first screen is up
};

TEST(ShellText, GoneWhereTheProgramsScreenIsBlank) {
    ASSERT_TRUE(fs::is_regular_file(k_demo / "BEEP.QV1")) << "the build generates " << k_demo;
    const char* title = "QUAVOX AUDIO FILE LISTEN UTILITY";
    const char* too_small = "Please make the terminal at least 80x24";
    const Case cases[] = {
        {"listen", {}, "ansi+cup", 25, 80, title},
        {"listen", {}, "ansi+cup", 30, 100, title},
        {"listen", {}, "ansi+cup", 20, 60, too_small},
        {"volume", {}, "ansi+cup", 28, 90, "MASTER  VOLUME"},
        // A terminal with a clear of its own, as before.
        {"listen", {}, "vt100", 30, 100, title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " TERM=" + c.term + " " + std::to_string(c.cols) + "x" +
                     std::to_string(c.rows));
        // The shell's text written to the terminal first, by the process
        // that then becomes the program.
        std::vector<std::string> args = {"-c", "printf '%s' \"$SHELL_TEXT\"; exec \"$0\" \"$@\"",
                                         harness::program_path(c.program)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Program p("/bin/sh", {.args = args,
                              .env = {{"QUAVOX_DRIVE_C", "ro:" + k_demo.string()},
                                      {"SHELL_TEXT", shell_text(c.rows, c.cols)}},
                              .term = c.term,
                              .rows = c.rows,
                              .cols = c.cols});
        ASSERT_TRUE(p.wait_for_text(c.shown)) << p.screen_text() << p.errors();
        ASSERT_NE(p.output().find("#####"), std::string::npos) << "the shell's text never reached the terminal";
        EXPECT_EQ(p.screen_text().find('#'), std::string::npos) << p.screen_text();
        // Keys wait while the terminal is too small.
        if (c.shown == too_small) {
            p.resize(25, 80);
            ASSERT_TRUE(p.wait_for_text(title)) << p.screen_text();
        }
        acceptance::expect_esc_leaves_a_clean_line(p);
    }
}

}  // namespace
