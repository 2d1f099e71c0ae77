#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/audio.h"

// The conversion that qvconvert performs: any audio file that libsndfile
// reads, or a sound file of this system, into a sound file of this system or
// a WAV file.
namespace tools {

// Distinct exit codes, so that scripts can tell the failures apart.
enum class ExitCode { ok = 0, unreadable_input = 1, bad_options = 2, unwritable_output = 3, conversion_failed = 4 };

// At most this many samples (frames times channels) of a sound are held at
// once, before and after resampling (16 MB of floats each), so that a
// conversion stays within 64 MB of memory whatever its input.
constexpr int64_t k_max_sound_samples = int64_t(4) << 20;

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

// Mixes the channels and resamples as the target asks; the source is moved
// in, so that it is not held twice.
bool convert_audio(Audio source, const Target& target, Audio& out, std::string& error);

// Told each warning as it is found, before the work that follows it.
using WarningSink = std::function<void(const std::string&)>;

struct ConvertResult {
    ExitCode code = ExitCode::ok;
    std::string error;
    std::vector<std::string> warnings;
    std::string output;  // the path written, with any default extension
    Target target;
    size_t frames = 0;
    size_t size_bytes = 0;
};

// Reads the source's header first and refuses, before decoding anything, a
// sound file larger than any of this system, a rate the driver has no timer
// for, and a result larger than listen loads or than qvconvert holds.
ConvertResult convert_file(const std::string& input, const std::string& output, const ConvertOptions& options,
                           const WarningSink& on_warning = {});

// What `--info` prints for a file: its header fields and what listen makes of
// them, read from the header alone, or for an audio file of the host its
// format.
bool describe_file(const std::string& path, std::string& text, std::string& error);

}  // namespace tools
