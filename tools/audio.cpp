/*
 * Turns float samples into 8-bit unsigned or little-endian 16-bit PCM and back, with one rounding
 * and clamping step shared by both encoding functions.
 */
#include "tools/audio.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Full scale lies one step above the largest code: at 128, a sample of 1.0 scales to 128 and is
// clamped to 127, while -1.0 gives -128 exactly.
int quantise(float sample, int full_scale) {
    long q = std::lrint(double(sample) * full_scale);
    return int(std::clamp(q, long(-full_scale), long(full_scale - 1)));
}

}  // namespace

int16_t quantise_to_short(float sample, int bits) {
    if (bits == 8) return int16_t(quantise(sample, 128) * 256);
    return int16_t(quantise(sample, 32768));
}

std::vector<uint8_t> encode_pcm(const std::vector<float>& samples, int bits) {
    std::vector<uint8_t> bytes;
    if (bits == 8) {
        bytes.reserve(samples.size());
        for (float s : samples) bytes.push_back(uint8_t(quantise(s, 128) + 128));
        return bytes;
    }
    bytes.reserve(samples.size() * 2);
    for (float s : samples) {
        uint16_t q = uint16_t(int16_t(quantise(s, 32768)));
        bytes.push_back(uint8_t(q));
        bytes.push_back(uint8_t(q >> 8));
    }
    return bytes;
}

std::vector<float> decode_pcm(const uint8_t* bytes, size_t size_bytes, int bits) {
    std::vector<float> samples;
    if (bits == 8) {
        samples.reserve(size_bytes);
        for (size_t i = 0; i < size_bytes; ++i) samples.push_back(float(int(bytes[i]) - 128) / 128.0f);
        return samples;
    }
    samples.reserve(size_bytes / 2);
    // Testing i + 1 keeps the high byte inside the data; an odd last byte is half a sample and is
    // dropped.
    for (size_t i = 0; i + 1 < size_bytes; i += 2) {
        int16_t v = int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
        samples.push_back(float(v) / 32768.0f);
    }
    return samples;
}

}  // namespace tools
