#pragma once
#include <cstdint>
#include <string>

// Which settings make a sound fit in a sound file that listen can load.
namespace tools {

struct FitSettings {
    bool found = false;  // some setting fits; otherwise the smallest is given
    int rate_hz = 0;
    int bits = 0;
    int channels = 0;
    int64_t size_bytes = 0;
};

// The size of the sound file for `frames` frames at `from_rate_hz`, resampled
// to `rate_hz`, with that sample width and channel count.
int64_t sound_file_bytes(int64_t frames, int from_rate_hz, int rate_hz, int bits, int channels);

// The settings nearest the sound's own that fit: its rate kept as long as
// 8-bit or mono samples can make it fit, then lower rates. Never more bits,
// channels or rate than the sound has.
FitSettings fitting_settings(int64_t frames, int rate_hz, int bits, int channels);

// "at 11025 Hz, 8-bit mono it is 110 KB (qvconvert --rate 11025 --bits 8
// --mono)", or that no setting makes it fit.
std::string fit_advice(int64_t frames, int rate_hz, int bits, int channels);

}  // namespace tools
