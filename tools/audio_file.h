#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio.h"

// Audio files of the host (WAV, FLAC, Ogg and whatever else libsndfile
// reads), decoded from and encoded to bytes in memory so that the caller
// decides how files are read and written.
namespace tools {

bool decode_audio_file(const std::vector<uint8_t>& file, Audio& audio, std::string& error);

// A WAV file: 8-bit unsigned or 16-bit signed samples.
bool encode_wav_file(const Audio& audio, int bits, std::vector<uint8_t>& file, std::string& error);

// A short description of an audio file: format, rate, channels, frames.
bool describe_audio_file(const std::vector<uint8_t>& file, std::string& text, std::string& error);

}  // namespace tools
