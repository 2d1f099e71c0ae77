#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "tools/audio.h"

// Sound files of this system: a 20-byte SoundHeader followed by the samples.
namespace tools {

// ".qv" followed by at most one more character, in any case: the names that
// listen's "*.qv?" search finds.
bool is_sound_file_name(const std::string& path);

// A file that listen plays as the samples given: kind 1, `length` the data
// bytes, `frames` the frame count, `data` and `aux` 0. Bit 1 of `flags` marks
// 16-bit samples; listen halves its frame bound once more for them, so the
// true frame count is what it will play.
std::vector<uint8_t> make_sound_file(const Audio& audio, int bits);

// What listen makes of a file's header when it loads it: `length` and
// `frames` lowered to the data, and the part of the data that is a whole
// number of frames within both bounds.
struct SoundLayout {
    SoundHeader header;
    int64_t data_bytes = 0;  // file size less the header, negative for a short file
    int32_t loaded_length = 0;
    int32_t loaded_frames = 0;
    int channels = 1;
    int bits = 8;
    int64_t play_bytes = 0;
};
SoundLayout sound_layout(const std::vector<uint8_t>& file);

// Decodes a sound file's samples. A file shorter than its header, of a kind
// other than 1, with a negative length or frame count, or with a rate of 0
// fails with `error`; a header that claims more than the file holds converts
// the data that is there, with a warning, as listen plays it.
bool read_sound_file(const std::vector<uint8_t>& file, Audio& audio, std::string& error,
                     std::vector<std::string>& warnings);

// The header fields, one a line, and what listen makes of them. Fails only for
// a file shorter than its header.
bool describe_sound_file(const std::vector<uint8_t>& file, std::string& text, std::string& error);

}  // namespace tools
