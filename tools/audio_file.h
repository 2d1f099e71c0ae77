#pragma once
#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/audio.h"

// Audio files of the host (WAV, FLAC, Ogg and whatever else libsndfile
// reads). Reading goes by the header first: the format is known before any
// sample is decoded, so that the caller can refuse a sound too long to hold.
namespace tools {

// A regular file is read where it lies; a FIFO or a device is first read
// into memory, up to this many bytes (libsndfile needs to seek).
constexpr int64_t k_max_unseekable_audio_bytes = 16L * 1024 * 1024;

class AudioInput {
public:
    AudioInput() = default;
    ~AudioInput();
    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;

    bool open_file(const std::string& path, std::string& error);
    bool open_bytes(std::vector<uint8_t> bytes, std::string& error);

    int rate_hz() const { return info_.samplerate; }
    int channels() const { return info_.channels; }
    int source_bits() const;
    int64_t frames() const { return info_.frames; }

    // Decodes at most `max_frames` frames from the start, each mixed to
    // `channels` as it is read, so that only the mixed samples are held.
    bool read_mixed(int64_t max_frames, int channels, Audio& out, std::string& error);
    // The same a piece at a time: each piece, mixed, is handed to `take`
    // and not kept.
    bool read_pieces(int64_t max_frames, int channels, const std::function<void(const Audio&)>& take,
                     std::string& error);

    // A short description: format, rate, channels, frames.
    std::string describe() const;

private:
    bool open_virtual(std::string& error);

    SNDFILE* sf_ = nullptr;
    SF_INFO info_{};
    int fd_ = -1;
    int64_t size_ = 0;
    std::vector<uint8_t> bytes_;  // the whole file, when it is read from memory
    int64_t position_ = 0;

    friend struct AudioInputIo;
};

// A WAV file: 8-bit unsigned or 16-bit signed samples.
bool encode_wav_file(const Audio& audio, int bits, std::vector<uint8_t>& file, std::string& error);

}  // namespace tools
