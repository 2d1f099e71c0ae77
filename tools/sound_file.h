#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "tools/audio.h"

// Sound files of this system: a 20-byte SoundHeader followed by the samples.
namespace tools {

// The sound block's header is the driver client's own record.
using driver::k_flag_16bit;
using driver::k_flag_stereo;
using driver::k_sound_header_bytes;
using driver::k_sound_kind;
using driver::sound_header_from_bytes;
using driver::sound_header_to_bytes;
using driver::SoundHeader;

// The largest sound file listen can load: the block DOS gives it in the PC's
// 640 KB, with DOS, the program and the resident driver in place. No sound
// file of this system is larger, so qvconvert refuses to read or write one.
constexpr int64_t k_largest_sound_file_bytes = 556992;

// The words qvconvert uses for what listen makes of a file, the same in the
// conversion's messages and in --info.
// "N bytes, more than the 556992 bytes (about 544 KB) that listen can load ..."
// (`at_least` for a source that was not read to its end).
std::string too_big_for_listen(int64_t file_bytes, bool at_least = false);
// The driver's timer is set only for these rates; listen plays a sound of any
// other rate at whatever rate was set before.
bool rate_has_timer(unsigned rate_hz);
// "rate 1 Hz is outside 1000..44100 Hz: the driver has no timer for it"
std::string no_timer_for_rate(unsigned rate_hz);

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
// `header` holds at least the 20 header bytes when `file_bytes` reaches them.
SoundLayout sound_layout(const uint8_t* header, int64_t file_bytes);
inline SoundLayout sound_layout(const std::vector<uint8_t>& file) {
    return sound_layout(file.data(), int64_t(file.size()));
}

// Decodes a sound file's samples. A file shorter than its header, of a kind
// other than 1, with a negative length or frame count, or with a rate of 0
// fails with `error`, as does a rate that the driver has no timer for (the
// sound has no speed of its own to convert at); a header that claims more than the file holds converts
// the data that is there, with a warning, as listen plays it.
bool read_sound_file(const std::vector<uint8_t>& file, Audio& audio, std::string& error,
                     std::vector<std::string>& warnings);

// The header fields, one a line, and what listen makes of them, from the
// header alone: `head` is the file's first bytes (at least the header's 20
// when the file has them) and `file_bytes` its whole size. Fails only for a
// file shorter than its header. `size_is_a_lower_bound` for a source that
// was not read to its end (a device or a FIFO past the largest sound file).
bool describe_sound_file(const std::vector<uint8_t>& head, int64_t file_bytes, std::string& text, std::string& error,
                         bool size_is_a_lower_bound = false);

}  // namespace tools
