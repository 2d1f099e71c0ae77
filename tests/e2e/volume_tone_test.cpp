// The test tone as it reaches the audio output: a WAV file of everything the
// sound unit played while volume ran.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

bool knob_at(const Program& p, int volume) { return p.cell(19 - volume, 20).cp437 == 196 && p.cell(19 - volume, 20).bg == 0; }

TEST(VolumeEndToEnd, UpThenEscLeavesAHalfKilohertzToneInTheWavFile) {
    support::TempFolder folder;
    std::string state = folder.at("state").string();
    std::string wav = folder.at("out.wav").string();
    {
        Program set("volume", {.args = {"12"}, .env = {{"QUAVOX_STATE", state}}, .terminal = false});
        ASSERT_TRUE(set.wait_exit());
    }
    Program p("volume", {.env = {{"QUAVOX_STATE", state}, {"QUAVOX_AUDIO", "wav:" + wav}}});
    ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 12); })) << p.screen_text();
    p.send(Key::up);
    ASSERT_TRUE(p.wait_until([&] { return knob_at(p, 13); })) << p.screen_text();
    // The WAV output is paced by the clock: give the tone time to play out
    // before Esc switches the output off.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    ASSERT_EQ(p.exit_code(), 0);

    acceptance::Wav w = acceptance::read_wav(wav);
    ASSERT_GT(w.rate_hz, 0) << "not a WAV file";
    int first = -1, last = -1, rising = 0;
    for (size_t i = 0; i < w.left.size(); ++i) {
        if (w.left[i] == 0) continue;
        if (first < 0) first = int(i);
        last = int(i);
    }
    ASSERT_GE(first, 0) << "silence only";
    for (int i = first + 1; i <= last; ++i)
        if (w.left[size_t(i - 1)] <= 0 && w.left[size_t(i)] > 0) ++rising;
    double seconds = double(last - first + 1) / w.rate_hz;
    // 0.32 s of tone whose last eight periods are silent by themselves.
    EXPECT_GT(seconds, 0.30);
    EXPECT_LE(seconds, 0.321);
    EXPECT_NEAR(rising / seconds, 500, 10) << rising << " rising edges in " << seconds << " s";
}

}  // namespace
