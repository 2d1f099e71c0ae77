// listen on the demo sounds as a person uses it: the list, moving through it,
// the information view, a sound played, looped and stopped, the volume keys,
// another directory, and the way out; then what the sound unit played and
// kept.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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

// The demo sounds as listed, in the order the list shows them.
const std::vector<std::string> k_listed = {
    "A-B.QV1",   "A.QV1",      "BEEP.QV1",     "BELL.QV",  "CHORD.QV1", "DRUMLOOP.QV1", "HELLO.QV1",    "NOTSOUND.QV1",
    "ORGAN.QV1", "PINGPONG.QV1", "SONG.QV1", "SONG.QV2", "SONGS.QV1", "SWEEP.QV1",    "TICKTOCK.QV1",
};

std::string name_in_row(const Program& p, int list_row) {
    std::string line = p.cells(8 + list_row, 17, 12);
    return line.substr(0, line.find(' '));
}

std::vector<std::string> window_names(const Program& p) {
    std::vector<std::string> out;
    for (int r = 0; r < 10; ++r) out.push_back(name_in_row(p, r));
    return out;
}

std::vector<std::string> listed_from(size_t first) {
    std::vector<std::string> out;
    for (size_t i = first; i < first + 10; ++i) out.push_back(i < k_listed.size() ? k_listed[i] : "");
    return out;
}

// The list row drawn highlighted (black on cyan, with its '>'), or -1.
int highlighted_row(const Program& p) {
    for (int r = 0; r < 10; ++r)
        if (p.cell(8 + r, 16).cp437 == '>' && p.colours(8 + r, 16, 23, 0, 3)) return r;
    return -1;
}

bool window_is(const Program& p, size_t first, int row) {
    return window_names(p) == listed_from(first) && highlighted_row(p) == row;
}

bool edge_closed(const Program& p, int row) { return p.cells(row, 16, 39) == std::string(39, char(205)); }
bool edge_open(const Program& p, int row) {
    std::string want;
    for (int c = 16; c <= 54; ++c) want += char(c % 2 == 0 ? 205 : 196);
    return p.cells(row, 16, 39) == want;
}

bool marker_on(const Program& p, int list_row) { return p.cells(8 + list_row, 4, 9) == "PLAYING->"; }

long demo_bytes(bool sounds_only) {
    long total = 0;
    for (const std::string& name : k_listed)
        if (!sounds_only || name != "NOTSOUND.QV1") total += long(fs::file_size(k_demo / name));
    return total;
}

std::string totals_line(int files, long bytes) {
    char line[64];
    std::snprintf(line, sizeof line, " %3d sound files, %9ld total bytes", files, bytes);
    return line;
}

TEST(ListenAcceptance, DemoSoundsFromStartToQuit) {
    ASSERT_TRUE(fs::is_regular_file(k_demo / "BEEP.QV1")) << "the build generates " << k_demo;
    support::TempFolder work;
    fs::create_directories(work.at("c"));
    fs::copy(k_demo, work.at("c/SOUNDS"), fs::copy_options::recursive);
    fs::create_directories(work.at("c/SOUNDS/MORE"));
    fs::copy_file(k_demo / "HELLO.QV1", work.at("c/SOUNDS/MORE/hello2.qv1"));
    const fs::path wav = work.at("out.wav");
    const fs::path trace = work.at("trace.txt");
    Program p("listen", {.args = {"c:\\sounds\\"},
                         .env = {{"QUAVOX_DRIVE_C", work.at("c").string()},
                                 {"QUAVOX_AUDIO", "wav:" + wav.string()},
                                 {"QUAVOX_TRACE", trace.string()},
                                 {"QUAVOX_STATE", work.at("state").string()}}});

    // The first window: ten of fifteen (the empty file is left out), sorted,
    // the first highlighted, more below.
    const std::string all_totals = totals_line(15, demo_bytes(false));
    ASSERT_TRUE(p.wait_for_text(all_totals)) << p.screen_text();
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 0, 0); })) << p.screen_text();
    EXPECT_EQ(p.cells(4, 16, 21), "DIRECTORY: C:\\SOUNDS\\");
    EXPECT_TRUE(p.colours(4, 27, 10, 3, 0));
    EXPECT_TRUE(p.colours(19, 16, 39, 11, 0));
    EXPECT_EQ(p.cells(8, 16, 23), ">A-B.QV1         64020 ");
    EXPECT_EQ(p.cells(10, 16, 23), " BEEP.QV1         2020 ");
    EXPECT_TRUE(p.colours(10, 16, 23, 3, 0));
    EXPECT_TRUE(edge_closed(p, 7));
    EXPECT_TRUE(edge_open(p, 18));
    EXPECT_EQ(p.cell(18, 15).cp437, 211);
    EXPECT_EQ(p.cell(18, 55).cp437, 189);
    EXPECT_EQ(p.cells(11, 69, 2), "15");

    // Moving through the list.
    p.send(Key::end);
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 5, 9); })) << p.screen_text();
    EXPECT_TRUE(edge_open(p, 7));
    EXPECT_TRUE(edge_closed(p, 18));
    p.send(Key::home);
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 0, 0); })) << p.screen_text();
    p.send(Key::down);
    p.send(Key::down);
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 0, 2); })) << p.screen_text();
    p.send(Key::page_down);  // fifteen entries: the window moves by five
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 5, 2); })) << p.screen_text();
    p.send(Key::up);
    p.send(Key::up);
    p.send(Key::up);  // scrolls back by one at the top row
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 4, 0); })) << p.screen_text();
    p.send(Key::page_up);
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 0, 0); })) << p.screen_text();
    p.send(Key::down);
    p.send(Key::down);
    ASSERT_TRUE(p.wait_until([&] { return window_is(p, 0, 2); })) << p.screen_text();

    // The information view reads every header: the file that is not a sound
    // goes, and rates and channels show.
    p.send(Key::f2);
    ASSERT_TRUE(p.wait_for_text("FILE NAME       SIZE   RATE(Hz) TYPE")) << p.screen_text();
    ASSERT_TRUE(p.wait_for_text(totals_line(14, demo_bytes(true)))) << p.screen_text();
    EXPECT_TRUE(p.colours(6, 17, 36, 11, 0));
    EXPECT_EQ(p.cells(8, 16, 39), " A-B.QV1         64020   32000   MONO  ");
    EXPECT_EQ(p.cells(9, 16, 39), " A.QV1           32020    8000  STEREO ");
    EXPECT_EQ(p.cells(15, 16, 39), " ORGAN.QV1      176420   44100  STEREO ");
    EXPECT_EQ(p.screen_text().find("NOTSOUND"), std::string::npos);
    EXPECT_EQ(p.cells(21, 14, 51), std::string(51, ' '));  // the wait message has gone
    EXPECT_EQ(highlighted_row(p), 2);
    p.send(Key::f2);
    ASSERT_TRUE(p.wait_for_text("FILE NAME       SIZE                ")) << p.screen_text();
    ASSERT_TRUE(p.wait_until([&] { return p.cells(10, 16, 39) == ">BEEP.QV1         2020                 "; }))
        << p.screen_text();
    EXPECT_NE(p.screen_text().find(totals_line(14, demo_bytes(true))), std::string::npos);

    // Played once: the marker comes and goes by itself.
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_until([&] { return marker_on(p, 2); })) << p.screen_text();
    EXPECT_TRUE(p.colours(10, 4, 9, 12, 0));
    ASSERT_TRUE(p.wait_until([&] { return !marker_on(p, 2); })) << p.screen_text();
    ASSERT_TRUE(p.wait_until([&] { return acceptance::ends_quiet(wav, 512, 0.2); }));

    // Looped: it sounds on until Space; the loop status says so.
    p.send(Key::f3);
    ASSERT_TRUE(p.wait_for_text("(STATUS = ON )")) << p.screen_text();
    EXPECT_TRUE(p.colours(24, 53, 14, 10, 0));
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_until([&] { return marker_on(p, 2); })) << p.screen_text();
    // Four times the sound's length of sound in the WAV file, the marker up
    // all along.
    ASSERT_TRUE(p.wait_until(
        [&] {
            std::vector<acceptance::Stretch> s = acceptance::stretches(acceptance::read_wav(wav), 512);
            return s.size() == 2 && s.back().seconds > 1.0;
        },
        30))
        << "the loop did not go on";
    EXPECT_TRUE(marker_on(p, 2));
    p.send(" ");
    ASSERT_TRUE(p.wait_until([&] { return !marker_on(p, 2); })) << p.screen_text();
    ASSERT_TRUE(p.wait_until([&] { return acceptance::ends_quiet(wav, 512, 0.2); }));
    p.send(Key::f3);
    ASSERT_TRUE(p.wait_for_text("(STATUS = OFF)")) << p.screen_text();

    // Five steps down: volume 10, and the sound is played softer.
    for (int i = 0; i < 5; ++i) p.send("-");
    ASSERT_TRUE(p.wait_until([&] { return p.cells(11, 69, 2) == "10"; })) << p.screen_text();
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_until([&] { return marker_on(p, 2); })) << p.screen_text();
    ASSERT_TRUE(p.wait_until([&] { return !marker_on(p, 2); })) << p.screen_text();

    // Another directory, typed in lower case.
    p.send(Key::f1);
    ASSERT_TRUE(p.wait_for_text("Enter new directory path:")) << p.screen_text();
    p.send("more");
    ASSERT_TRUE(p.wait_until([&] { return p.cells(20, 31, 4) == "more"; })) << p.screen_text();
    p.send(Key::enter);
    ASSERT_TRUE(p.wait_for_text("HELLO2.QV1")) << p.screen_text();
    EXPECT_EQ(p.cells(4, 27, 15), "C:\\SOUNDS\\MORE\\");
    EXPECT_EQ(p.cells(19, 16, 39), totals_line(1, long(fs::file_size(k_demo / "HELLO.QV1"))));
    EXPECT_TRUE(window_names(p) == std::vector<std::string>({"HELLO2.QV1", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(highlighted_row(p), 0);  // the row the selection was on is clamped
    EXPECT_EQ(p.cells(20, 5, 76), std::string(76, ' '));

    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");

    // What was heard: the sound once at full volume, looped for a while, and
    // once more at volume 10 (level 51 of 127); silence in between.
    std::vector<acceptance::Stretch> heard = acceptance::stretches(acceptance::read_wav(wav), 512);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[0].seconds, 0.25, 0.02);
    EXPECT_GT(heard[1].seconds, 1.0);
    EXPECT_NEAR(heard[2].seconds, 0.25, 0.02);
    EXPECT_NEAR(double(heard[2].peak) / heard[0].peak, 51.0 / 127, 0.03);
    EXPECT_NEAR(heard[1].peak, heard[0].peak, heard[0].peak * 0.02);

    // The driver calls, from the first to the last.
    std::vector<std::string> calls = acceptance::lines_of(acceptance::file_bytes(trace));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "enable_output 1");
    EXPECT_EQ(calls.back(), "enable_output 0");
    EXPECT_EQ(acceptance::count_of(acceptance::file_bytes(trace), "set_timer 45\n"), 1);  // one rate throughout
    EXPECT_EQ(acceptance::count_of(acceptance::file_bytes(trace), "start_voice 0 255\n"), 1);
    EXPECT_EQ(acceptance::count_of(acceptance::file_bytes(trace), "start_voice 0 1\n"), 2);
    EXPECT_NE(acceptance::file_bytes(trace).find("set_level 51\n"), std::string::npos);

    // The driver keeps the level: volume shows 10 when it starts next.
    Program v("volume", {.env = {{"QUAVOX_STATE", work.at("state").string()}}});
    ASSERT_TRUE(v.wait_until([&] { return v.cell(19 - 10, 20).cp437 == 196 && v.cell(19 - 10, 20).bg == 0; }))
        << v.screen_text();
    v.send(Key::esc);
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.unrestored(), "");
}

// Ctrl-C, Ctrl-Break and the signals a terminal sends all lead through
// listen's own shutdown while a sound plays: exit code 0, the output
// switched off last, the terminal as it was.
TEST(ListenAcceptance, EveryWayOutWhilePlayingGoesThroughTheShutdown) {
    struct Way {
        const char* what;
        Key key;
        int sig;  // 0: the key
    } ways[] = {{"Ctrl-C", Key::ctrl_c, 0}, {"Ctrl-Break", Key::ctrl_break, 0},
                {"SIGINT", Key::esc, SIGINT}, {"SIGTERM", Key::esc, SIGTERM}, {"SIGHUP", Key::esc, SIGHUP}};
    for (const Way& w : ways) {
        support::TempFolder work;
        work.make_folder("c");
        fs::copy_file(k_demo / "SONG.QV1", work.at("c/SONG.QV1"));
        const fs::path trace = work.at("trace.txt");
        Program p("listen", {.args = {"C:\\"},
                             .env = {{"QUAVOX_DRIVE_C", work.at("c").string()}, {"QUAVOX_TRACE", trace.string()}}});
        ASSERT_TRUE(p.wait_for_text(">SONG.QV1")) << w.what << "\n" << p.screen_text();
        p.send(Key::enter);
        ASSERT_TRUE(p.wait_until([&] { return marker_on(p, 0); })) << w.what << "\n" << p.screen_text();
        if (w.sig) p.signal(w.sig);
        else p.send(w.key);
        ASSERT_TRUE(p.wait_exit()) << w.what;
        EXPECT_EQ(p.exit_code(), 0) << w.what;
        EXPECT_EQ(p.unrestored(), "") << w.what;
        std::vector<std::string> calls = acceptance::lines_of(acceptance::file_bytes(trace));
        ASSERT_FALSE(calls.empty()) << w.what;
        EXPECT_EQ(calls.back(), "enable_output 0") << w.what;
    }
}

// A start that cannot go on says why in a line, ends with exit code 1 and
// leaves the terminal as it was.
TEST(ListenAcceptance, StartsThatCannotGoOn) {
    support::TempFolder work;
    work.make_folder("c/SOUNDS");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        const char* message;
    } cases[] = {
        {"a missing directory", {"C:\\NONE"}, {}, "ERROR - Illegal directory path specified!"},
        {"a directory too long to list", {"C:\\" + std::string(90, 'A')}, {}, "ERROR - Illegal directory path specified!"},
        {"a diskette drive without a disk", {"A:\\"}, {{"QUAVOX_DRIVE_A", work.at("no-disk").string()}},
         "ERROR - Disk drive not ready"},
        {"no driver", {"C:\\SOUNDS"}, {{"QUAVOX_DRIVER", "off"}}, "QUAVOX.SYS or QUAVOX.COM is not loaded"},
    };
    for (Case& c : cases) {
        c.env.push_back({"QUAVOX_DRIVE_C", work.at("c").string()});
        Program p("listen", {.args = c.args, .env = c.env});
        ASSERT_TRUE(p.wait_exit()) << c.what;
        EXPECT_EQ(p.exit_code(), 1) << c.what;
        EXPECT_NE(p.output().find(c.message), std::string::npos) << c.what << "\n" << p.output();
        EXPECT_EQ(p.unrestored(), "") << c.what;
    }
}

}  // namespace
