// The DOS build's screens in the web site's bundles, under Node: each bundle
// starts and shows its program; LISTEN and VOLUME draw the screens the host
// build draws over the same files, before and after the same keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "support/temp_folder.h"
#include "web_run.h"

namespace {

using harness::Key;
using webtest::Screen;

Screen host_screen(const harness::Program& p) {
    Screen screen;
    for (int row = 1; row <= 25; ++row) {
        std::vector<webtest::Cell> cells;
        for (int col = 1; col <= 80; ++col) {
            harness::Cell c = p.cell(row, col);
            cells.push_back(webtest::Cell{c.cp437 < 0 ? '?' : c.cp437, c.fg, c.bg});
        }
        screen.push_back(cells);
    }
    return screen;
}

// A key for both machines: the runner's step and the bytes the host's
// terminal sends.
struct Press {
    const char* label;
    const char* step;
    std::string bytes;
};

// The host's program: its C: holds the bundle's files unless its
// environment says otherwise, and Esc ends it unless other keys are named.
struct OnTheHost {
    std::vector<std::pair<std::string, std::string>> environment;
    std::string end_keys;
};

// Runs the same keys on both machines and compares the screens after each,
// the first one included.
void compare_with_host(const std::string& bundle, const std::string& program, const std::vector<std::string>& args,
                       const std::string& first_text, const std::vector<Press>& presses, const OnTheHost& on_host = {}) {
    support::TempFolder c;
    webtest::WebRun run{.bundle = bundle, .steps = {}, .extract_to = c.str()};
    // The settles: the program has drawn the whole screen and waits for a key.
    run.steps = {"wait_text 20000 " + first_text, "settle 400", "screen first"};
    for (const Press& p : presses) {
        run.steps.insert(run.steps.end(), {p.step, "changed 20000", "settle 400", std::string("screen ") + p.label});
    }
    webtest::WebResult web = webtest::run_bundle(run);
    ASSERT_TRUE(web.finished) << web.problem;

    auto environment = on_host.environment;
    if (environment.empty()) environment = {{"QUAVOX_DRIVE_C", c.str()}};
    harness::Program host(program, {.args = args, .env = environment});
    ASSERT_TRUE(host.wait_for_text(first_text)) << host.screen_text();
    std::vector<std::pair<std::string, Screen>> host_screens = {{"first", host_screen(host)}};
    for (const Press& p : presses) {
        Screen before = host_screen(host);
        host.send(p.bytes);
        ASSERT_TRUE(host.wait_until([&] { return host_screen(host) != before; })) << p.label << "\n" << host.screen_text();
        host_screens.emplace_back(p.label, host_screen(host));
    }
    host.send(on_host.end_keys.empty() ? harness::key_bytes(Key::esc) : on_host.end_keys);
    EXPECT_TRUE(host.wait_exit());

    for (const auto& [label, cells] : host_screens) {
        Screen want = webtest::read_as_drawn(cells);
        const Screen& got = web.screens[label];
        ASSERT_EQ(want.size(), 25u) << label << ": the host's screen was not read";
        ASSERT_EQ(got.size(), 25u) << label << ": the bundle's screen was not read";
        EXPECT_TRUE(got == want) << label << ": first difference at " << webtest::first_difference(got, want)
                                 << "\nin the browser bundle:\n" << webtest::screen_text(got) << "on the host:\n"
                                 << webtest::screen_text(want);
    }
}

using WebScreens = webtest::NeedsWebBuild;

TEST_F(WebScreens, ListenOnTheDemoSoundsAsOnTheHost) {
    compare_with_host("listen", "listen", {"C:\\QUAVOX\\SOUNDS"}, "QUAVOX AUDIO FILE LISTEN UTILITY",
                      {
                          {"down", "key down", harness::key_bytes(Key::down)},
                          {"page_down", "key pgdn", harness::key_bytes(Key::page_down)},
                          {"quieter", "type -", "-"},
                          {"information", "key f2", harness::key_bytes(Key::f2)},
                      });
}

TEST_F(WebScreens, VolumeSliderAsOnTheHost) {
    compare_with_host("volume", "volume", {}, "MASTER  VOLUME",
                      {
                          {"down", "key down", harness::key_bytes(Key::down)},
                          {"down_again", "key down", harness::key_bytes(Key::down)},
                          {"up", "key up", harness::key_bytes(Key::up)},
                      });
}

// The installer, started in the bundle's A: with an empty C:, shows the
// host's first screen, and its next after the destination is taken.
TEST_F(WebScreens, InstallerStartsFromTheDisketteAsOnTheHost) {
    support::TempFolder empty_c;
    compare_with_host("install", "install", {}, "Destination path",
                      {
                          {"destination_taken", "key enter", harness::key_bytes(Key::enter)},
                      },
                      {.environment = {{"QUAVOX_DRIVE_A", std::string(QUAVOX_SAMPLES_DIR) + "/distribution/DISK1"},
                                       {"QUAVOX_DRIVE_C", empty_c.str()},
                                       {"QUAVOX_DEFAULT_DRIVE", "A"},
                                       {"QUAVOX_DRIVER", "off"},
                                       {"QUAVOX_LPT", "1"}},
                       .end_keys = "\x03"});  // Ctrl-C, which ends the installer at any prompt
}

}  // namespace
