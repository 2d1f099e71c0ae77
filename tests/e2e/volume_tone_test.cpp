// The test tone as it reaches the audio output: a WAV file of everything the
// sound unit played while volume ran.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

struct Wav {
    int channels = 0;
    int rate_hz = 0;
    int bits = 0;
    std::vector<int> first_channel;  // centred on 0
};

uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// Reads a PCM WAV file; false when it is not one.
bool read_wav(const std::string& bytes, Wav& out) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return false;
    size_t at = 12;
    bool have_format = false;
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        size_t size = le(bytes, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            out.channels = int(le(bytes, body + 2, 2));
            out.rate_hz = int(le(bytes, body + 4, 4));
            out.bits = int(le(bytes, body + 14, 2));
            have_format = true;
        }
        if (id == "data" && have_format) {
            size_t frame = size_t(out.channels * out.bits / 8);
            if (frame == 0) return false;
            size_t end = std::min(bytes.size(), body + size);
            for (size_t f = body; f + frame <= end; f += frame) {
                if (out.bits == 8) out.first_channel.push_back(int(uint8_t(bytes[f])) - 128);
                else out.first_channel.push_back(int(int16_t(le(bytes, f, 2))));
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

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

    Wav w;
    ASSERT_TRUE(read_wav(folder.read_file("out.wav"), w)) << "not a WAV file";
    ASSERT_GT(w.rate_hz, 0);
    int first = -1, last = -1, rising = 0;
    for (size_t i = 0; i < w.first_channel.size(); ++i) {
        if (w.first_channel[i] == 0) continue;
        if (first < 0) first = int(i);
        last = int(i);
    }
    ASSERT_GE(first, 0) << "silence only";
    for (int i = first + 1; i <= last; ++i)
        if (w.first_channel[size_t(i - 1)] <= 0 && w.first_channel[size_t(i)] > 0) ++rising;
    double seconds = double(last - first + 1) / w.rate_hz;
    // 0.32 s of tone whose last eight periods are silent by themselves.
    EXPECT_GT(seconds, 0.30);
    EXPECT_LE(seconds, 0.321);
    EXPECT_NEAR(rising / seconds, 500, 10) << rising << " rising edges in " << seconds << " s";
}

}  // namespace
