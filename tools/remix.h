#pragma once
#include <string>

#include "tools/audio.h"

namespace tools {

// Mono is the mean of all channels; stereo from mono doubles the channel;
// from more than two channels, left is the mean of the even-numbered ones
// (0, 2, ...) and right of the odd-numbered ones, which keeps the left and
// right of the usual layouts on their side.
Audio remix_channels(const Audio& audio, int channels);

// Resamples with libsamplerate's best sinc converter. Fails only when the
// converter reports an error. Taken by value, so that a caller that moves its
// sound in does not hold it twice.
bool resample(Audio audio, int rate_hz, Audio& out, std::string& error);

}  // namespace tools
