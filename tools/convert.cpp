#include "tools/convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/audio_file.h"
#include "tools/file_io.h"
#include "tools/level_picture.h"
#include "tools/remix.h"
#include "tools/sound_file.h"
#include "tools/sound_fit.h"

namespace tools {

namespace {

// The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The characters DOS takes in a file name besides letters and digits; the
// emulated PC shows any other name under an alias.
bool is_dos_name_char(unsigned char c) {
    // The bound of 128 keeps bytes of non-ASCII letters out, whatever the locale's isalnum says of
    // them.
    if (c < 128 && std::isalnum(c)) return true;
    // strchr also finds the terminating zero, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool all_dos_name_chars(const std::string& text) {
    for (char c : text)
        if (!is_dos_name_char(static_cast<unsigned char>(c))) return false;
    return true;
}

// How listen will see a sound file of this name: as it is, under an alias
// that keeps its extension, or not at all.
enum class ListenView { as_named, under_alias, hidden, not_listed };

// The order of the tests decides: a leading dot hides a file whatever follows, and a bad extension
// outweighs a bad stem. SONG.QV1 is as_named, a.b.qv1 is under_alias because its stem a.b holds a
// dot, and a.q+1 is not_listed. The extension's length is not tested here.
ListenView listen_view(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && name[0] == '.') return ListenView::hidden;
    std::string stem = std::filesystem::path(name).stem().string();
    std::string ext = std::filesystem::path(name).extension().string();
    // The dot that extension() keeps is not among the DOS characters and would fail the test
    // below.
    if (!ext.empty()) ext.erase(0, 1);
    // An alias keeps only an extension that DOS takes as it is.
    if (!all_dos_name_chars(ext)) return ListenView::not_listed;
    if (stem.empty() || stem.size() > 8 || !all_dos_name_chars(stem)) return ListenView::under_alias;
    return ListenView::as_named;
}

void warn_about_name(const std::string& output, const WarningSink& warn) {
    switch (listen_view(output)) {
    case ListenView::as_named:
        return;
    case ListenView::under_alias:
        warn(output + " is not an 8.3 name; listen shows it under a shortened alias");
        return;
    case ListenView::hidden:
        warn(output + " begins with a dot, so it is a hidden file that listen does not list");
        return;
    case ListenView::not_listed:
        warn(output + " has an extension with a character that DOS does not take, so listen "
                                    "does not list it");
        return;
    }
}

// Only the WAV branch can fail. Any other kind is encoded as a sound file, so the caller must have
// turned away FileKind::other.
bool encode_output(const Audio& audio, const Target& target, FileKind kind, std::vector<uint8_t>& bytes,
                   std::string& error) {
    if (kind == FileKind::wav) return encode_wav_file(audio, target.bits, bytes, error);
    bytes = make_sound_file(audio, target.bits);
    return true;
}

// The sound's frames at the target's rate, and which settings would fit.
std::string sound_file_too_big(const std::string& output, int64_t bytes, int64_t frames, const Target& t) {
    return output + " would be " + too_big_for_listen(bytes) + "; " + fit_advice(frames, t.rate_hz, t.bits, t.channels);
}

// Refuses, before anything is decoded, a conversion whose sound is more than
// qvconvert holds or whose sound file is larger than listen can load. The
// resampler's output is estimated from the ratio of the rates.
bool check_size(int64_t source_frames, int source_rate_hz, const Target& t, FileKind kind, const std::string& output,
                std::string& error) {
    int64_t out_frames = source_frames;
    if (source_rate_hz != t.rate_hz)
        out_frames = int64_t(std::ceil(double(source_frames) * double(t.rate_hz) / double(source_rate_hz)));
    int64_t out_samples = out_frames * t.channels;
    if (kind == FileKind::sound_file && k_sound_header_bytes + out_samples * (t.bits / 8) > k_largest_sound_file_bytes) {
        error = sound_file_too_big(output, k_sound_header_bytes + out_samples * (t.bits / 8), out_frames, t);
        return false;
    }
    int64_t held = std::max(source_frames * t.channels, out_samples);
    if (held > k_max_sound_samples) {
        error = "the sound is too long to convert: " + std::to_string(held) + " samples, more than the " +
                std::to_string(k_max_sound_samples) + " that qvconvert holds in memory";
        return false;
    }
    return true;
}

}  // namespace

// The name alone decides; the content is not looked at. The .wav test ignores case.
FileKind file_kind(const std::string& path) {
    if (is_sound_file_name(path)) return FileKind::sound_file;
    if (lower(std::filesystem::path(path).extension().string()) == ".wav") return FileKind::wav;
    return FileKind::other;
}

std::string output_with_default_extension(const std::string& path) {
    std::filesystem::path p(path);
    // A path ending in a slash has no file name and is returned as it is. A name such as .song
    // counts as having no extension and becomes .song.QV1.
    if (!p.has_filename() || p.has_extension()) return path;
    return path + ".QV1";
}

// Zero in an option means that the source decides. Only the source's rate is clamped to the
// playable range; a rate given in the options is taken as it stands. A source with six channels
// becomes stereo by default.
Target choose_target(const Audio& source, const ConvertOptions& options) {
    Target t;
    t.rate_hz = options.rate_hz ? options.rate_hz : std::clamp(source.rate_hz, k_min_rate_hz, k_max_rate_hz);
    t.channels = options.channels ? options.channels : (source.channels == 1 ? 1 : 2);
    t.bits = options.bits ? options.bits : (source.source_bits == 8 ? 8 : 16);
    return t;
}

bool convert_audio(Audio source, const Target& target, Audio& out, std::string& error) {
    // Mixing comes before resampling. A source already at the target's channels is moved through,
    // as one from load_host_source is.
    Audio mixed = source.channels == target.channels ? std::move(source) : remix_channels(source, target.channels);
    source.samples = {};
    // At equal rates the samples skip the resampler and keep their exact values.
    if (mixed.rate_hz == target.rate_hz) {
        out = std::move(mixed);
        return true;
    }
    return resample(std::move(mixed), target.rate_hz, out, error);
}

namespace {

// Reads a sound file of this system whole: none is larger than listen can
// load, so a larger one is refused before it is read.
bool load_sound_source(const std::string& input, const ConvertOptions& options, FileKind kind, ConvertResult& r,
                       Audio& source, std::vector<std::string>& warnings) {
    BoundedRead in;
    if (!read_bounded(input, k_largest_sound_file_bytes, in, r.error)) return false;
    if (in.over_limit) {
        r.error = input + " cannot be a sound file of this system: " + too_big_for_listen(in.size, in.size_is_a_lower_bound);
        return false;
    }
    if (!read_sound_file(in.bytes, source, r.error, warnings)) {
        r.error = input + ": " + r.error;
        return false;
    }
    // Set before the size check, which needs the rate, channels and bits that will be written.
    r.target = choose_target(source, options);
    if (!check_size(int64_t(source.frames()), source.rate_hz, r.target, kind, r.output, r.error)) {
        // A refused size is not a fault of the input, so it replaces the code for an unreadable
        // one that convert_file set before the call.
        r.code = ExitCode::conversion_failed;
        return false;
    }
    return true;
}

// Reads an audio file of the host: its header first, its samples only once
// the conversion is known to fit, mixed to the target's channels as they come.
bool load_host_source(const std::string& input, const ConvertOptions& options, FileKind kind, ConvertResult& r,
                      Audio& source) {
    AudioInput in;
    if (!in.open_file(input, r.error)) {
        r.error = input + ": " + r.error;
        return false;
    }
    // Holds the header's fields and no samples, which is all that choose_target looks at.
    Audio form;
    form.rate_hz = in.rate_hz();
    form.channels = in.channels();
    form.source_bits = in.source_bits();
    r.target = choose_target(form, options);
    if (!check_size(in.frames(), in.rate_hz(), r.target, kind, r.output, r.error)) {
        r.code = ExitCode::conversion_failed;
        return false;
    }
    if (!in.read_mixed(in.frames(), r.target.channels, source, r.error)) {
        r.error = input + ": " + r.error;
        return false;
    }
    return true;
}

}  // namespace

ConvertResult convert_file(const std::string& input, const std::string& output, const ConvertOptions& options,
                           const WarningSink& on_warning) {
    ConvertResult r;
    auto warn = [&](const std::string& w) {
        if (on_warning) on_warning(w);
        r.warnings.push_back(w);
    };
    r.output = output_with_default_extension(output);
    FileKind kind = file_kind(r.output);
    if (kind == FileKind::other) {
        r.code = ExitCode::bad_options;
        r.error = "cannot tell what to write from the name " + r.output +
                  ": OUTPUT must end in .wav or in .qv and at most one more character";
        return r;
    }
    Audio source;
    std::vector<std::string> header_warnings;
    r.code = ExitCode::unreadable_input;
    bool loaded = file_kind(input) == FileKind::sound_file
                      ? load_sound_source(input, options, kind, r, source, header_warnings)
                      : load_host_source(input, options, kind, r, source);
    for (const std::string& w : header_warnings) warn(w);
    if (!loaded) return r;
    r.code = ExitCode::ok;
    // Told before the conversion's work, which can take a while.
    if (source.frames() == 0) warn(input + " holds no samples; the output is silent and empty");
    if (kind == FileKind::sound_file) warn_about_name(r.output, warn);
    Audio converted;
    std::vector<uint8_t> bytes;
    if (!convert_audio(std::move(source), r.target, converted, r.error) ||
        !encode_output(converted, r.target, kind, bytes, r.error)) {
        r.code = ExitCode::conversion_failed;
        return r;
    }
    if (kind == FileKind::sound_file && int64_t(bytes.size()) > k_largest_sound_file_bytes) {
        r.code = ExitCode::conversion_failed;
        r.error = sound_file_too_big(r.output, int64_t(bytes.size()), int64_t(converted.frames()), r.target);
        return r;
    }
    if (!write_file_atomically(r.output, bytes, r.error)) {
        r.code = ExitCode::unwritable_output;
        return r;
    }
    r.frames = converted.frames();
    r.size_bytes = bytes.size();
    return r;
}

namespace {

// The level picture of a sound file listen can load; nothing for one it
// cannot, or whose samples have no speed (their own reading says why).
std::string sound_file_picture(const std::string& path) {
    BoundedRead in;
    std::string error;
    Audio audio;
    std::vector<std::string> warnings;
    if (!read_bounded(path, k_largest_sound_file_bytes, in, error) || in.over_limit ||
        !read_sound_file(in.bytes, audio, error, warnings))
        return "";
    LevelPicture picture(audio.channels, int64_t(audio.frames()), audio.source_bits);
    picture.add(audio.samples.data(), audio.frames());
    return picture.text();
}

// For a sound file too large for listen: which settings would make it fit,
// from the data it holds.
std::string sound_file_fit(const std::vector<uint8_t>& head, int64_t file_bytes) {
    SoundLayout l = sound_layout(head.data(), std::min<int64_t>(file_bytes, int64_t(head.size())));
    int64_t frames = (file_bytes - k_sound_header_bytes) / (l.channels * (l.bits / 8));
    return "fits:    " + fit_advice(frames, int(l.header.rate), l.bits, l.channels) + "\n";
}

// Samples read for a picture, a piece at a time: about twelve minutes of CD
// sound, a quarter of a second's reading.
constexpr int64_t k_max_picture_samples = int64_t(64) << 20;

// An audio file of the host: its format, the sound file it makes by default
// (and what would fit when that is too large), and its level picture.
bool describe_host_file(const std::string& path, std::string& text, std::string& error) {
    AudioInput in;
    if (!in.open_file(path, error)) return false;
    text = in.describe();
    Audio form;
    form.rate_hz = in.rate_hz();
    form.channels = in.channels();
    form.source_bits = in.source_bits();
    Target t = choose_target(form, {});
    int64_t bytes = sound_file_bytes(in.frames(), in.rate_hz(), t.rate_hz, t.bits, t.channels);
    char buf[160];
    std::snprintf(buf, sizeof buf, "as .QV1:  %lld bytes at %d Hz, %d-bit %s\n", static_cast<long long>(bytes),
                  t.rate_hz, t.bits, t.channels == 2 ? "stereo" : "mono");
    text += buf;
    if (bytes > k_largest_sound_file_bytes) {
        int64_t frames = (bytes - k_sound_header_bytes) / (t.channels * (t.bits / 8));
        text += "listen:   cannot load it: " + too_big_for_listen(bytes) + "\n";
        text += "fits:     " + fit_advice(frames, t.rate_hz, t.bits, t.channels) + "\n";
    }
    int rows = in.channels() == 1 ? 1 : 2;
    if (in.frames() * in.channels() > k_max_picture_samples) {
        text += "level:    not drawn: longer than the " + std::to_string(k_max_picture_samples) +
                " samples that are read for the picture\n";
        return true;
    }
    LevelPicture picture(rows, in.frames(), in.source_bits());
    if (!in.read_pieces(in.frames(), rows, [&picture](const Audio& a) { picture.add(a.samples.data(), a.frames()); },
                        error))
        return false;
    text += picture.text();
    return true;
}

}  // namespace

bool describe_file(const std::string& path, std::string& text, std::string& error) {
    if (file_kind(path) == FileKind::sound_file) {
        BoundedRead in;
        if (!read_head(path, k_sound_header_bytes, k_largest_sound_file_bytes, in, error)) return false;
        if (describe_sound_file(in.bytes, in.size, text, error, in.size_is_a_lower_bound)) {
            text += in.size > k_largest_sound_file_bytes ? sound_file_fit(in.bytes, in.size) : sound_file_picture(path);
            return true;
        }
    } else if (describe_host_file(path, text, error)) {
        return true;
    }
    error = path + ": " + error;
    return false;
}

}  // namespace tools
