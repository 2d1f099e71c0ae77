// volume as it is used beside the other programs: the driver calls it makes
// from the command line and interactively (with the output free or in use by
// another program), a file of keys driving the slider, and the level it
// leaves for listen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using acceptance::file_bytes;
using acceptance::lines_of;
using harness::Key;
using harness::Program;
using Lines = std::vector<std::string>;

bool knob_at(const Program& p, int volume) {
    return p.cell(19 - volume, 20).cp437 == 196 && p.cell(19 - volume, 20).bg == 0;
}

TEST(VolumeAcceptance, CommandLineCallsTheDriverOnlyForAValidLevel) {
    struct Case {
        const char* arg;
        const char* driver;
        Lines calls;
    } cases[] = {
        {"5", "", {"enable_output 1", "set_level 20", "enable_output 0"}},
        {"5", "ENGAGED", {"set_level 20"}},
        {"  +15", "", {"enable_output 1", "set_level 127", "enable_output 0"}},
        {"0x9", "", {"enable_output 1", "set_level 0", "enable_output 0"}},
        {"16", "", {}},
        {"-1", "ENGAGED", {}},
        {"65541", "", {"enable_output 1", "set_level 20", "enable_output 0"}},  // 16 bits: 5
    };
    for (const Case& c : cases) {
        support::TempFolder work;
        std::vector<std::pair<std::string, std::string>> env = {{"QUAVOX_TRACE", work.at("trace").string()},
                                                                {"QUAVOX_STATE", work.at("state").string()}};
        if (*c.driver) env.push_back({"QUAVOX_DRIVER", c.driver});
        Program v("volume", {.args = {c.arg, "3"}, .env = env, .terminal = false});
        ASSERT_TRUE(v.wait_exit()) << c.arg;
        EXPECT_EQ(v.exit_code(), 0) << c.arg;
        EXPECT_EQ(lines_of(file_bytes(work.at("trace"))), c.calls) << c.arg << " " << c.driver;
    }
}

// Keys from a file: the stream face types them as volume waits, and the
// end of the file leaves as Ctrl-C does.
TEST(VolumeAcceptance, AFileOfKeysDrivesTheSliderToTheEnd) {
    support::TempFolder work;
    const std::string up = "\x1b[A", down = "\x1b[B", end = "\x1b[F", page_up = "\x1b[5~";
    for (bool with_esc : {true, false}) {
        fs::remove(work.at("trace"));
        Program v("volume", {.env = {{"QUAVOX_TRACE", work.at("trace").string()},
                                     {"QUAVOX_STATE", work.at("state").string()},
                                     {"QUAVOX_DRIVER", "LEVEL=30"}},
                             .terminal = false,
                             .input = down + down + "\r" + up + end + end + page_up + down + (with_esc ? "\x1b" : "")});
        ASSERT_TRUE(v.wait_exit()) << with_esc;
        EXPECT_EQ(v.exit_code(), 0) << with_esc;
        const std::string tone = "set_sound ";
        Lines calls = lines_of(file_bytes(work.at("trace")));
        Lines levels;
        int tones = 0;
        for (const std::string& line : calls) {
            if (line.rfind("set_level ", 0) == 0) levels.push_back(line);
            if (line.rfind(tone, 0) == 0) ++tones;
        }
        // Level 30 is volume 7: down to 5, Enter, up to 6, to 0 (the second
        // End does nothing), to 15, down to 14.
        EXPECT_EQ(levels, (Lines{"set_level 25", "set_level 20", "set_level 25", "set_level 0", "set_level 127",
                                 "set_level 102"}))
            << with_esc;
        EXPECT_EQ(tones, 7) << with_esc;
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(Lines(calls.begin(), calls.begin() + 2), (Lines{"enable_output 1", "set_timer 45"}));
        EXPECT_EQ(calls.back(), "enable_output 0") << with_esc;
    }
}

// The output in use by another program: the slider moves and the level is
// sent, but no tone is played and neither the output nor the timer is
// touched; free, every change and Enter play the tone.
TEST(VolumeAcceptance, TestToneOnlyWhileTheOutputIsFree) {
    for (bool engaged : {false, true}) {
        support::TempFolder work;
        const fs::path wav = work.at("out.wav");
        Program p("volume", {.env = {{"QUAVOX_TRACE", work.at("trace").string()},
                                     {"QUAVOX_STATE", work.at("state").string()},
                                     {"QUAVOX_AUDIO", "wav:" + wav.string()},
                                     {"QUAVOX_DRIVER", engaged ? "LEVEL=102 ENGAGED" : "LEVEL=102"}}});
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 14); })) << p.screen_text();
        p.send(Key::down);
        ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 13); })) << p.screen_text();
        if (!engaged) {
            ASSERT_TRUE(p.wait_until([&] { return acceptance::ends_quiet(wav, 64, 0.1); }));
        }
        p.send(Key::enter);
        if (!engaged) {
            ASSERT_TRUE(p.wait_until([&] {
                return acceptance::stretches(acceptance::read_wav(wav), 64).size() == 2 &&
                       acceptance::ends_quiet(wav, 64, 0.1);
            })) << "the second tone was not played";
        }
        p.send(Key::esc);
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.unrestored(), "");

        Lines calls = lines_of(file_bytes(work.at("trace")));
        if (engaged) {
            EXPECT_EQ(calls, Lines{"set_level 84"});
            EXPECT_TRUE(acceptance::stretches(acceptance::read_wav(wav), 64).empty());
        } else {
            ASSERT_EQ(calls.size(), 9u);
            EXPECT_EQ(Lines(calls.begin(), calls.begin() + 3), (Lines{"enable_output 1", "set_timer 45", "set_level 84"}));
            EXPECT_EQ(calls[3].rfind("set_sound ", 0), 0u);
            EXPECT_EQ(calls[4], "start_voice 0 1");
            EXPECT_EQ(calls[5], calls[3]);
            EXPECT_EQ(calls[6], "start_voice 0 1");
            EXPECT_EQ(calls[7].rfind("set_timer ", 0), 0u);
            EXPECT_EQ(calls[8], "enable_output 0");
            std::vector<acceptance::Stretch> tones = acceptance::stretches(acceptance::read_wav(wav), 64);
            ASSERT_EQ(tones.size(), 2u);
            for (const acceptance::Stretch& t : tones) EXPECT_NEAR(t.seconds, 0.3, 0.03);
        }
    }
}

// listen holds the host's audio output: volume started beside it finds the
// output engaged and only sets the level; once listen has ended, the next
// extended key finds the output free, and the tone plays from then on.
TEST(VolumeAcceptance, BesideListenTheToneWaitsUntilTheOutputIsFree) {
    support::TempFolder work;
    work.make_folder("c");
    const std::vector<std::pair<std::string, std::string>> shared = {
        {"QUAVOX_STATE", work.at("state").string()}, {"QUAVOX_AUDIO", "auto"}, {"SDL_AUDIODRIVER", "dummy"}};
    auto with = [&shared](std::vector<std::pair<std::string, std::string>> more) {
        more.insert(more.end(), shared.begin(), shared.end());
        return more;
    };
    Program l("listen", {.env = with({{"QUAVOX_DRIVE_C", work.at("c").string()}})});
    ASSERT_TRUE(l.wait_for_text("in specified directory")) << l.screen_text() << l.errors();
    const fs::path trace = work.at("trace");
    Program v("volume", {.env = with({{"QUAVOX_TRACE", trace.string()}, {"QUAVOX_DRIVER", "LEVEL=102"}})});
    ASSERT_TRUE(v.wait_until([&] { return knob_at(v, 14); })) << v.screen_text() << v.errors();
    v.send(Key::down);
    ASSERT_TRUE(v.wait_until([&] { return knob_at(v, 13); })) << v.screen_text();
    v.send(Key::enter);  // nothing to hear yet
    v.send(Key::up);
    ASSERT_TRUE(v.wait_until([&] { return knob_at(v, 14); })) << v.screen_text();
    EXPECT_EQ(lines_of(file_bytes(trace)), (Lines{"set_level 84", "set_level 102"}));

    l.send(Key::esc);
    ASSERT_TRUE(l.wait_exit());
    EXPECT_EQ(l.exit_code(), 0);
    // Left changes nothing, but is an extended key: each one looks again.
    bool free = false;
    for (int i = 0; i < 40 && !free; ++i) {
        v.send(Key::left);
        free = v.wait_until([&] { return file_bytes(trace).find("enable_output 1\n") != std::string::npos; }, 0.5);
    }
    ASSERT_TRUE(free) << file_bytes(trace);
    v.send(Key::down);
    ASSERT_TRUE(v.wait_until([&] { return knob_at(v, 13); })) << v.screen_text();
    v.send(Key::esc);
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.exit_code(), 0);
    EXPECT_EQ(v.unrestored(), "");
    Lines calls = lines_of(file_bytes(trace));
    ASSERT_EQ(calls.size(), 9u) << file_bytes(trace);
    EXPECT_EQ(Lines(calls.begin(), calls.begin() + 5),
              (Lines{"set_level 84", "set_level 102", "enable_output 1", "set_timer 45", "set_level 84"}));
    EXPECT_EQ(calls[5].rfind("set_sound ", 0), 0u);
    EXPECT_EQ(calls[6], "start_voice 0 1");
    EXPECT_EQ(calls[8], "enable_output 0");
}

// A program that plays into a file or nowhere holds no host output, so
// volume beside it is not kept from the output.
TEST(VolumeAcceptance, BesideListenWithoutADeviceTheOutputIsFree) {
    support::TempFolder work;
    work.make_folder("c");
    const fs::path trace = work.at("trace");
    Program l("listen", {.env = {{"QUAVOX_DRIVE_C", work.at("c").string()},
                                 {"QUAVOX_STATE", work.at("state").string()},
                                 {"QUAVOX_AUDIO", "none"}}});
    ASSERT_TRUE(l.wait_for_text("in specified directory")) << l.screen_text() << l.errors();
    Program v("volume", {.args = {"5"},
                         .env = {{"QUAVOX_STATE", work.at("state").string()},
                                 {"QUAVOX_AUDIO", "wav:" + work.at("out.wav").string()},
                                 {"QUAVOX_TRACE", trace.string()}},
                         .terminal = false});
    ASSERT_TRUE(v.wait_exit());
    EXPECT_EQ(v.exit_code(), 0);
    EXPECT_EQ(lines_of(file_bytes(trace)), (Lines{"enable_output 1", "set_level 20", "enable_output 0"}));
    l.send(Key::esc);
    ASSERT_TRUE(l.wait_exit());
}

TEST(VolumeAcceptance, TheLevelSetIsTheVolumeListenShows) {
    support::TempFolder work;
    work.make_folder("c");
    for (const char* level : {"3", "12"}) {
        Program v("volume", {.args = {level}, .env = {{"QUAVOX_STATE", work.at("state").string()}}, .terminal = false});
        ASSERT_TRUE(v.wait_exit());
        Program l("listen", {.env = {{"QUAVOX_STATE", work.at("state").string()},
                                     {"QUAVOX_DRIVE_C", work.at("c").string()}}});
        std::string shown = std::string(level).size() == 1 ? std::string(" ") + level : level;
        ASSERT_TRUE(l.wait_for_text("Volume:")) << l.screen_text();
        ASSERT_TRUE(l.wait_until([&] { return l.cells(11, 69, 2) == shown; })) << l.screen_text();
        l.send(Key::esc);
        ASSERT_TRUE(l.wait_exit());
        EXPECT_EQ(l.exit_code(), 0);
    }
}

}  // namespace
