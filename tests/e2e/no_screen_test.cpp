// The full-screen programs where no screen can be drawn (output into a pipe,
// a terminal that takes no escapes): nothing of the screen reaches standard
// output, one line on standard error says why, and keys still drive them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Program;

const fs::path k_demo = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";

struct Where {
    const char* what;
    bool terminal;
    const char* term;
    const char* why;
};

const Where k_places[] = {
    {"pipes", false, "xterm-256color", "as standard output is not a terminal"},
    {"TERM=dumb", true, "dumb", "on this terminal (TERM=dumb)"},
    {"TERM unset", true, "", "on this terminal (TERM=)"},
};

void check(const char* program, const Where& w) {
    SCOPED_TRACE(std::string(program) + " with " + w.what);
    harness::Options options{.env = {{"QUAVOX_DRIVE_C", "ro:" + k_demo.string()}},
                             .terminal = w.terminal,
                             .term = w.term,
                             .close_input = false};
    Program p(program, options);
    std::string said = std::string(program) + ": cannot draw the screen " + w.why + "; carrying on without it\n";
    ASSERT_TRUE(p.wait_until([&] { return !p.errors().empty(); })) << p.output();
    // Keys go on being read: a few that do nothing visible, then Esc ends it.
    p.send("\x1b[B");
    p.send("+");
    p.send("\x1b");
    if (!w.terminal) p.close_input();
    ASSERT_TRUE(p.wait_exit()) << p.errors();
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.errors(), said);
    std::string out = p.output();
    for (const char* piece : {"QUAVOX", "MASTER", "\xe2\x95\x90", "\xe2\x94\x80", "\xe2\x96\x80", "Quit", "exit"})
        EXPECT_EQ(out.find(piece), std::string::npos) << piece << " in " << out;
    EXPECT_EQ(p.unrestored(), "");
}

TEST(NoScreen, ListenAndTheSliderDrawNothingAndSayWhyOnce) {
    for (const Where& w : k_places) {
        check("listen", w);
        check("volume", w);
    }
}

}  // namespace
