#pragma once
// Two machines' sound held against each other: what DOSBox's mixer played,
// captured headless, and what the emulated unit's WAV output writes for the
// same run. Both are interleaved 16-bit stereo at the capture's rate.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

struct Sound {
    std::vector<int16_t> samples;  // interleaved stereo at dostest::k_capture_rate_hz
};

// DOSBox's capture file as it is (raw samples, no header).
Sound read_capture(const std::filesystem::path& file);

// What the two must share.
struct Expected {
    uint32_t rate_hz = 0;       // the sound's own, which sets the card's buffer
    double pass_seconds = 0;    // one pass, as its header says
    int passes = 1;             // each pass after the first sounds as the first
    double pitch_hz = 0;        // 0: not checked
    // Added to the duration's slack where a key ends the sound after a
    // wait, which the typist counts in whole timer ticks.
    double stop_slack_seconds = 0;
};

// Google Test expectations: the same duration within one buffer, envelopes
// that follow each other in each channel, the same left/right balance, the
// passes of a looped sound, the pitch.
void expect_heard_alike(const Sound& host, const Sound& dos, const Expected& e);

}  // namespace soundtest
