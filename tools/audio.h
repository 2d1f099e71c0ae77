#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/driver.h"

// Sound as the tools work on it: interleaved frames of float samples in
// -1..1. Floats hold every 8- and 16-bit sample exactly, so a conversion that
// neither mixes nor resamples gives back the very samples it was given.
namespace tools {

struct Audio {
    int rate_hz = 0;
    int channels = 0;
    int source_bits = 16;  // 8 when the source held 8-bit samples, kept by default
    std::vector<float> samples;

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// What the unit plays: the rates the driver's timer is set for.
constexpr int k_min_rate_hz = driver::k_lowest_timer_rate_hz;
constexpr int k_max_rate_hz = driver::k_highest_timer_rate_hz;

// The sample encodings the sound unit plays: 8-bit unsigned (128 is silence)
// or 16-bit signed little-endian, channels interleaved left then right.
std::vector<uint8_t> encode_pcm(const std::vector<float>& samples, int bits);
std::vector<float> decode_pcm(const uint8_t* bytes, size_t size_bytes, int bits);

// One sample quantised to the 16-bit range that libsndfile's short calls
// take; an 8-bit sample lands on a multiple of 256 so that it stays exact.
int16_t quantise_to_short(float sample, int bits);

}  // namespace tools
