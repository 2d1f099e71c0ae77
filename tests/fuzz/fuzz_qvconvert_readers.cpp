// Any bytes as qvconvert's input: as a sound file of this system (its header
// read as --info reads it, and the whole file as a conversion reads it) and
// as an audio file for libsndfile (WAV and the rest), whose header decides
// how much is decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio_file.h"
#include "tools/sound_file.h"

using namespace driver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    std::string text, error;
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + long(std::min<size_t>(size, k_sound_header_bytes)));
    tools::describe_sound_file(head, int64_t(size), text, error);

    tools::Audio audio;
    std::vector<std::string> warnings;
    if (tools::read_sound_file(bytes, audio, error, warnings)) {
        // Never more samples than the data after the header holds.
        if (audio.samples.size() > size - k_sound_header_bytes) __builtin_trap();
    }

    tools::AudioInput input;
    if (input.open_bytes(bytes, error)) {
        text = input.describe();
        // A bound like the converter's, small enough to keep each run short.
        constexpr int64_t k_frames = 4096;
        for (int channels : {1, 2}) {
            tools::Audio mixed;
            if (!input.read_mixed(k_frames, channels, mixed, error)) continue;
            if (mixed.channels != channels || mixed.samples.size() > size_t(k_frames) * size_t(channels))
                __builtin_trap();
        }
    }
    return 0;
}
