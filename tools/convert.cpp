#include "tools/convert.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "tools/audio_file.h"
#include "tools/file_io.h"
#include "tools/remix.h"
#include "tools/sound_file.h"

namespace tools {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The characters DOS takes in a file name besides letters and digits; the
// emulated PC shows any other name under an alias.
bool is_dos_name_char(unsigned char c) {
    if (c < 128 && std::isalnum(c)) return true;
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

ListenView listen_view(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && name[0] == '.') return ListenView::hidden;
    std::string stem = std::filesystem::path(name).stem().string();
    std::string ext = std::filesystem::path(name).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // An alias keeps only an extension that DOS takes as it is.
    if (!all_dos_name_chars(ext)) return ListenView::not_listed;
    if (stem.empty() || stem.size() > 8 || !all_dos_name_chars(stem)) return ListenView::under_alias;
    return ListenView::as_named;
}

void warn_about_name(const std::string& output, std::vector<std::string>& warnings) {
    switch (listen_view(output)) {
    case ListenView::as_named:
        return;
    case ListenView::under_alias:
        warnings.push_back(output + " is not an 8.3 name; listen shows it under a shortened alias");
        return;
    case ListenView::hidden:
        warnings.push_back(output + " begins with a dot, so it is a hidden file that listen does not list");
        return;
    case ListenView::not_listed:
        warnings.push_back(output + " has an extension with a character that DOS does not take, so listen "
                                    "does not list it");
        return;
    }
}

bool encode_output(const Audio& audio, const Target& target, FileKind kind, std::vector<uint8_t>& bytes,
                   std::string& error) {
    if (kind == FileKind::wav) return encode_wav_file(audio, target.bits, bytes, error);
    int64_t data_bytes = int64_t(audio.samples.size()) * (target.bits / 8);
    if (data_bytes > INT32_MAX) {
        error = "the sound is too long for a sound file's 32-bit length";
        return false;
    }
    bytes = make_sound_file(audio, target.bits);
    return true;
}

}  // namespace

FileKind file_kind(const std::string& path) {
    if (is_sound_file_name(path)) return FileKind::sound_file;
    if (lower(std::filesystem::path(path).extension().string()) == ".wav") return FileKind::wav;
    return FileKind::other;
}

std::string output_with_default_extension(const std::string& path) {
    std::filesystem::path p(path);
    if (!p.has_filename() || p.has_extension()) return path;
    return path + ".QV1";
}

Target choose_target(const Audio& source, const ConvertOptions& options) {
    Target t;
    t.rate_hz = options.rate_hz ? options.rate_hz : std::clamp(source.rate_hz, k_min_rate_hz, k_max_rate_hz);
    t.channels = options.channels ? options.channels : (source.channels == 1 ? 1 : 2);
    t.bits = options.bits ? options.bits : (source.source_bits == 8 ? 8 : 16);
    return t;
}

bool convert_audio(const Audio& source, const Target& target, Audio& out, std::string& error) {
    Audio mixed = remix_channels(source, target.channels);
    if (mixed.rate_hz == target.rate_hz) {
        out = std::move(mixed);
        return true;
    }
    return resample(mixed, target.rate_hz, out, error);
}

bool load_audio(const std::string& path, Audio& audio, std::string& error, std::vector<std::string>& warnings) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes, error)) return false;
    bool ok = file_kind(path) == FileKind::sound_file ? read_sound_file(bytes, audio, error, warnings)
                                                       : decode_audio_file(bytes, audio, error);
    if (!ok) error = path + ": " + error;
    return ok;
}

ConvertResult convert_file(const std::string& input, const std::string& output, const ConvertOptions& options) {
    ConvertResult r;
    r.output = output_with_default_extension(output);
    FileKind kind = file_kind(r.output);
    if (kind == FileKind::other) {
        r.code = ExitCode::bad_options;
        r.error = "cannot tell what to write from the name " + r.output +
                  ": OUTPUT must end in .wav or in .qv and at most one more character";
        return r;
    }
    Audio source;
    if (!load_audio(input, source, r.error, r.warnings)) {
        r.code = ExitCode::unreadable_input;
        return r;
    }
    if (source.frames() == 0) r.warnings.push_back(input + " holds no samples; the output is silent and empty");
    r.target = choose_target(source, options);
    Audio converted;
    std::vector<uint8_t> bytes;
    if (!convert_audio(source, r.target, converted, r.error) || !encode_output(converted, r.target, kind, bytes, r.error)) {
        r.code = ExitCode::conversion_failed;
        return r;
    }
    if (kind == FileKind::sound_file) warn_about_name(r.output, r.warnings);
    if (kind == FileKind::sound_file && long(bytes.size()) > k_listen_memory_bytes)
        r.warnings.push_back(r.output + " is " + std::to_string(bytes.size()) +
                             " bytes, more than listen can load into the PC's free memory (about 540 KB); "
                             "a lower --rate, --bits 8 or --mono makes it smaller");
    if (!write_file_atomically(r.output, bytes, r.error)) {
        r.code = ExitCode::unwritable_output;
        return r;
    }
    r.frames = converted.frames();
    r.size_bytes = bytes.size();
    return r;
}

bool describe_file(const std::string& path, std::string& text, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_whole_file(path, bytes, error)) return false;
    bool ok = file_kind(path) == FileKind::sound_file ? describe_sound_file(bytes, text, error)
                                                       : describe_audio_file(bytes, text, error);
    if (!ok) error = path + ": " + error;
    return ok;
}

}  // namespace tools
