// The host's keyboard as a terminal user meets it: Alt keys, Esc alone and
// cut-off sequences in listen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "harness.h"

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

}  // namespace
