// listen in a pseudo-terminal with the sound unit writing a WAV file: Enter
// on a demo sound plays it at its own rate, with the marker up while it
// sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;

using acceptance::file_bytes;

uint16_t get16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A run of samples: where it is loud, and how often it crosses zero there.
struct Heard {
    double seconds = 0;         // from the first to the last loud sample
    double crossings_per_s = 0;
};

Heard hear(const std::vector<int>& samples, int rate_hz, int threshold) {
    long first = -1, last = -1;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < threshold) continue;
        if (first < 0) first = long(i);
        last = long(i);
    }
    Heard h;
    if (first < 0) return h;
    long crossings = 0;
    for (long i = first + 1; i <= last; ++i)
        if ((samples[size_t(i - 1)] < 0) != (samples[size_t(i)] < 0)) ++crossings;
    h.seconds = double(last - first + 1) / rate_hz;
    h.crossings_per_s = double(crossings) / h.seconds;
    return h;
}

// The demo sound's own samples: 8-bit unsigned mono after its header.
std::vector<int> sound_samples(const std::string& file, int& rate_hz) {
    rate_hz = get16(file, 2);
    std::vector<int> out;
    for (size_t i = 20; i < file.size(); ++i) out.push_back(int(uint8_t(file[i])) - 128);
    return out;
}

bool marker_shown(const Program& p) {
    for (int row = 8; row <= 17; ++row)
        if (p.cells(row, 4, 9) == "PLAYING->") return true;
    return false;
}

TEST(ListenPlay, EnterPlaysTheDemoSoundAtItsRateWithTheMarkerUpWhileItSounds) {
    const std::filesystem::path beep = std::filesystem::path(QUAVOX_SAMPLES_DIR) / "sounds" / "BEEP.QV1";
    const std::string source = file_bytes(beep);
    ASSERT_GT(source.size(), 20u) << beep;
    ASSERT_EQ(source[1] & 0x0A, 0) << "the test expects an 8-bit mono sound";

    support::TempFolder folder;
    folder.write_file("c/BEEP.QV1", source);
    const std::string wav = folder.at("out.wav").string();
    Program p("listen", {.args = {"C:\\"},
                         .env = {{"QUAVOX_DRIVE_C", folder.at("c").string()}, {"QUAVOX_AUDIO", "wav:" + wav}}});
    ASSERT_TRUE(p.wait_for_text("BEEP.QV1")) << p.screen_text();

    p.send(Key::enter);
    ASSERT_TRUE(p.wait_until([&p] { return marker_shown(p); })) << p.screen_text();
    EXPECT_EQ(p.cells(8, 4, 9), "PLAYING->");
    EXPECT_EQ(p.cell(8, 4).fg, 12);
    ASSERT_TRUE(p.wait_until([&p] { return !marker_shown(p); })) << p.screen_text();
    EXPECT_EQ(p.cells(8, 4, 9), "         ");
    EXPECT_EQ(p.cells(8, 16, 9), ">BEEP.QV1");  // still listed and selected

    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");

    int source_rate = 0;
    std::vector<int> played = sound_samples(source, source_rate);
    acceptance::Wav recording = acceptance::read_wav(wav);
    int wav_rate = recording.rate_hz;
    const std::vector<int>& recorded = recording.left;
    Heard expected = hear(played, source_rate, 8);
    Heard heard = hear(recorded, wav_rate, 8 * 256 / 4);
    ASSERT_GT(wav_rate, 0) << "no WAV written";
    ASSERT_GT(expected.seconds, 0.1);
    // Played at another rate, the sound would be longer or shorter and its
    // pitch would move with it.
    EXPECT_NEAR(heard.seconds, expected.seconds, expected.seconds * 0.05);
    EXPECT_NEAR(heard.crossings_per_s, expected.crossings_per_s, expected.crossings_per_s * 0.05);
}

}  // namespace
