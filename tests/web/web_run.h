#pragma once
// Runs a bundle of the web site in the emulator under Node, through the
// script runner web/tests/run-bundle.mjs, and reads back what it printed:
// screens decoded from frames, sound measured from the samples, files of
// the emulator's tree.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace webtest {

// A cell as the glyph table reads it; ch -1 for a cell it cannot read.
struct Cell {
    int ch = 32;
    int fg = 7;
    int bg = 0;
    bool operator==(const Cell&) const = default;
};
using Screen = std::vector<std::vector<Cell>>;  // [row - 1][col - 1]

struct Sound {
    long samples = 0;
    int rate_hz = 0;
    double active_ms = 0;  // from the first sample above the floor to the last
    double freq_hz = 0;    // from zero crossings over that stretch
    double peak = 0;
};

struct WebRun {
    std::string bundle;                // its name in build-web/bundles/ (listen, volume, install)
    std::vector<std::string> steps;    // the runner's script, a step a line
    std::string extract_to;            // a folder for the bundle's files first; empty: none
    int timeout_seconds = 60;
};

struct WebResult {
    bool finished = false;  // the runner ended by itself, with no step failing
    int ready_ms = -1;      // the emulator ready, from its start
    std::vector<int> shown_ms;  // each wait_text met, from the start
    std::map<std::string, Screen> screens;
    std::map<std::string, Sound> sounds;
    std::map<std::string, std::string> files;  // the files a step listed, by name, with their bytes
    std::string dos_output;
    std::string problem;  // what went wrong, for the test's message
};

WebResult run_bundle(const WebRun& run);

// A screen of cells (the host build's) as the glyph table reads it when the
// emulator draws it, so that look-alikes compare equal.
Screen read_as_drawn(const Screen& cells);

std::string screen_text(const Screen& screen);  // rows of code page 437, '?' unread
// Where two screens first differ, and both rows there, for the message.
std::string first_difference(const Screen& a, const Screen& b);

std::string bundle_path(const std::string& name);

// The fixture of every web test: without the site (make web), its test
// material or Node, the test is skipped with one line saying what is
// missing, or fails when QUAVOX_REQUIRE_WEB_TESTS is set, as make test does.
class NeedsWebBuild : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace webtest
