#pragma once
#include <string>
#include <vector>

#include "tools/audio.h"

// The conversion that qvconvert performs: any audio file that libsndfile
// reads, or a sound file of this system, into a sound file of this system or
// a WAV file.
namespace tools {

// Distinct exit codes, so that scripts can tell the failures apart.
enum class ExitCode { ok = 0, unreadable_input = 1, bad_options = 2, unwritable_output = 3, conversion_failed = 4 };

// About what the emulated PC has free for one sound in listen.
constexpr long k_listen_memory_bytes = 540L * 1024;

struct ConvertOptions {
    int rate_hz = 0;   // 0: the source's rate when it lies in 1000..44100
    int bits = 0;      // 8 or 16; 0: 8 for an 8-bit source, 16 otherwise
    int channels = 0;  // 1 or 2; 0: mono stays mono, anything else becomes stereo
};

struct Target {
    int rate_hz = 0;
    int channels = 0;
    int bits = 0;
};

enum class FileKind { sound_file, wav, other };
FileKind file_kind(const std::string& path);

// An OUTPUT without an extension gets ".QV1".
std::string output_with_default_extension(const std::string& path);

Target choose_target(const Audio& source, const ConvertOptions& options);

// Mixes the channels and resamples as the target asks.
bool convert_audio(const Audio& source, const Target& target, Audio& out, std::string& error);

// Reads a sound file of this system (by its name) or any audio file.
bool load_audio(const std::string& path, Audio& audio, std::string& error, std::vector<std::string>& warnings);

struct ConvertResult {
    ExitCode code = ExitCode::ok;
    std::string error;
    std::vector<std::string> warnings;
    std::string output;  // the path written, with any default extension
    Target target;
    size_t frames = 0;
    size_t size_bytes = 0;
};

ConvertResult convert_file(const std::string& input, const std::string& output, const ConvertOptions& options);

// What `--info` prints for a file: its header fields, or for an audio file of
// the host its format.
bool describe_file(const std::string& path, std::string& text, std::string& error);

}  // namespace tools
