/*
 * Builds, checks, decodes and describes sound files, which are a fixed header followed by PCM
 * data. sound_layout is the common base for reading: it compares the header's claims with the
 * bytes really there and works out how many can be played. read_sound_file turns that into errors,
 * warnings and decoded audio, while describe_sound_file turns it into text and accepts many
 * headers that the reader refuses. make_sound_file goes the other way.
 */
#include "tools/sound_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace tools {

namespace {

// From 1 byte for 8-bit mono to 4 for 16-bit stereo.
int frame_bytes(const SoundLayout& l) { return l.channels * (l.bits / 8); }

// Every number goes in as a long long and every message of this file writes
// it as %lld, so the format cannot disagree with what is passed; the compiler
// cannot see that through the parameter, hence the local silence.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string format(const char* fmt, long long a, long long b = 0, long long c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}
#pragma GCC diagnostic pop

}  // namespace

std::string too_big_for_listen(int64_t file_bytes, bool at_least) {
    return (at_least ? "at least " : "") +
           format("%lld bytes, more than the %lld bytes (about 544 KB) that listen can load into the PC's free memory",
                  file_bytes, k_largest_sound_file_bytes);
}

bool rate_has_timer(unsigned rate_hz) {
    return rate_hz >= unsigned(k_min_rate_hz) && rate_hz <= unsigned(k_max_rate_hz);
}

std::string no_timer_for_rate(unsigned rate_hz) {
    return format("rate %lld Hz is outside %lld..%lld Hz: the driver has no timer for it", rate_hz, k_min_rate_hz,
                  k_max_rate_hz);
}

bool is_sound_file_name(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The extension includes its dot, so .qv has 3 characters and .qv1 has 4, while .qv12 is
    // refused.
    if (ext.size() < 3 || ext.size() > 4) return false;
    // The cast matters because tolower is undefined for negative char values.
    return std::tolower(static_cast<unsigned char>(ext[1])) == 'q' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 'v';
}

std::vector<uint8_t> make_sound_file(const Audio& audio, int bits) {
    // The samples are encoded first because the header needs their size in bytes. For 1000 frames
    // of 16-bit stereo, length is 4000 and frames is 1000.
    std::vector<uint8_t> data = encode_pcm(audio.samples, bits);
    SoundHeader header;
    header.kind = k_sound_kind;
    header.flags = uint8_t((audio.channels == 2 ? k_flag_stereo : 0) | (bits == 16 ? k_flag_16bit : 0));
    // The header's rate has 16 bits, so audio must come in at 65535 Hz or less to keep its rate.
    header.rate = uint16_t(audio.rate_hz);
    header.length = int32_t(data.size());
    header.frames = int32_t(audio.frames());
    std::vector<uint8_t> file(k_sound_header_bytes);
    sound_header_to_bytes(header, file.data());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

SoundLayout sound_layout(const uint8_t* header, int64_t file_bytes) {
    SoundLayout l;
    l.data_bytes = file_bytes - k_sound_header_bytes;
    // A negative data_bytes tells callers that the header is incomplete. They must test it first,
    // as the header is not read and the other fields are not worked out.
    if (l.data_bytes < 0) return l;
    l.header = sound_header_from_bytes(header);
    l.channels = (l.header.flags & k_flag_stereo) ? 2 : 1;
    l.bits = (l.header.flags & k_flag_16bit) ? 16 : 8;
    // The same lowering as listen's loader: signed, toward zero.
    int64_t frame_bound = l.data_bytes / l.channels / (l.bits / 8);
    // For 16-bit stereo with 103 bytes of data, a length of 200 is lowered to 103 and 30 frames to
    // 25. The length is then cut to whole frames, 100 bytes, which here equals 25 frames of 4
    // bytes.
    l.loaded_length = int32_t(std::min<int64_t>(l.header.length, l.data_bytes));
    l.loaded_frames = int32_t(std::min<int64_t>(l.header.frames, frame_bound));
    int64_t by_length = l.loaded_length - l.loaded_length % frame_bytes(l);
    int64_t by_frames = int64_t(l.loaded_frames) * frame_bytes(l);
    // The shorter claim wins. Negative header values pass through the lowering above, so the
    // result is held at 0 or more.
    l.play_bytes = std::max<int64_t>(0, std::min(by_length, by_frames));
    return l;
}

// Damage that leaves the sound's meaning clear gives a warning and lowered counts; anything else
// returns false with error set. audio is filled in only after every check has passed.
bool read_sound_file(const std::vector<uint8_t>& file, Audio& audio, std::string& error,
                     std::vector<std::string>& warnings) {
    SoundLayout l = sound_layout(file);
    if (l.data_bytes < 0) {
        error = format("not a sound file: %lld bytes, shorter than the 20-byte header", (long long)file.size());
        return false;
    }
    const SoundHeader& h = l.header;
    if (h.kind != k_sound_kind) {
        error = format("not a sound: its kind is %lld, not 1", h.kind);
        return false;
    }
    if (h.length < 0 || h.frames < 0) {
        error = format("malformed header: length %lld, frames %lld", h.length, h.frames);
        return false;
    }
    if (h.rate == 0) {
        error = "malformed header: rate 0 Hz";
        return false;
    }
    // Rate 0 has its own message above, so this one is left for rates that are real but out of
    // range.
    if (!rate_has_timer(h.rate)) {
        error = no_timer_for_rate(h.rate) + ", so the sound has no speed of its own to convert at";
        return false;
    }
    if (h.length > l.data_bytes)
        warnings.push_back(format("length %lld runs past the %lld bytes of data; the data there is converted", h.length,
                                  l.data_bytes));
    if (h.frames > l.loaded_frames)
        warnings.push_back(format("frames %lld is more than the data holds (%lld); lowered", h.frames, l.loaded_frames));
    // Compared after both values were lowered, so it reports what still disagrees. In 16-bit
    // stereo, a length of 100 with 20 frames converts 80 bytes; a length that ends inside a frame
    // is reported here too.
    if (int64_t(l.loaded_frames) * frame_bytes(l) != l.loaded_length)
        warnings.push_back(format("length %lld and frames %lld disagree; the shorter, %lld bytes, is converted",
                                  l.loaded_length, l.loaded_frames, l.play_bytes));
    const uint8_t* data = file.data() + k_sound_header_bytes;
    audio.rate_hz = h.rate;
    audio.channels = l.channels;
    audio.source_bits = l.bits;
    audio.samples = decode_pcm(data, size_t(l.play_bytes), l.bits);
    return true;
}

bool describe_sound_file(const std::vector<uint8_t>& head, int64_t file_bytes, std::string& text, std::string& error,
                         bool size_is_a_lower_bound) {
    // head may hold just the start of the file, so this first pass uses the smaller of the two
    // sizes and turns away a short or empty head before its header is read. The second pass uses
    // the real file size to get the true amounts.
    SoundLayout l = sound_layout(head.data(), std::min<int64_t>(file_bytes, int64_t(head.size())));
    if (l.data_bytes < 0) {
        error = format("not a sound file: %lld bytes, shorter than the 20-byte header", file_bytes);
        return false;
    }
    l = sound_layout(head.data(), file_bytes);
    const SoundHeader& h = l.header;
    char buf[320];
    text.clear();
    std::snprintf(buf, sizeof buf, "kind:    %u%s\n", h.kind,
                  h.kind == k_sound_kind ? " (sound)" : " (not a sound: listen's information view leaves it out)");
    text += buf;
    std::snprintf(buf, sizeof buf, "flags:   0x%02X (%s, %d-bit)\n", h.flags, l.channels == 2 ? "stereo" : "mono", l.bits);
    text += buf;
    std::snprintf(buf, sizeof buf, "rate:    %u Hz\n", h.rate);
    text += buf;
    std::snprintf(buf, sizeof buf, "length:  %ld bytes\n", long(h.length));
    text += buf;
    std::snprintf(buf, sizeof buf, "data:    %04X:%04X\n", h.data.seg, h.data.off);
    text += buf;
    std::snprintf(buf, sizeof buf, "aux:     0x%08lX\n", static_cast<unsigned long>(h.aux));
    text += buf;
    std::snprintf(buf, sizeof buf, "frames:  %ld\n", long(h.frames));
    text += buf;
    std::snprintf(buf, sizeof buf, "file:    %s%lld bytes of data after the header\n",
                  size_is_a_lower_bound ? "more than " : "", (long long)l.data_bytes);
    text += buf;
    // Being too large is part of the description, not an error, so the function still returns
    // true.
    if (file_bytes > k_largest_sound_file_bytes) {
        // Nothing below happens: DOS cannot give listen a block this large.
        text += "listen:  cannot load it: " + too_big_for_listen(file_bytes, size_is_a_lower_bound) + "\n";
        return true;
    }
    // Shown only when the data forced a change, so a sound header without this line claimed no
    // more than the file holds.
    if (l.loaded_length != h.length || l.loaded_frames != h.frames) {
        std::snprintf(buf, sizeof buf, "loaded:  length %ld, frames %ld (lowered to the data)\n", long(l.loaded_length),
                      long(l.loaded_frames));
        text += buf;
    }
    // Neither case gets a playing line. Without this test, rate 0 would fall into the next branch
    // and be described as merely out of range.
    if (h.kind != k_sound_kind || h.rate == 0) return true;
    // play_bytes is a whole number of frames, so the division leaves no remainder.
    int64_t frames = l.play_bytes / (l.channels * (l.bits / 8));
    if (!rate_has_timer(h.rate)) {
        std::snprintf(buf, sizeof buf, "listen:  plays %lld frames at whatever rate was set before: ", (long long)frames);
        text += buf + no_timer_for_rate(h.rate) + "\n";
        return true;
    }
    // For example, 4000 frames at 8000 Hz are shown as 0.500 s.
    std::snprintf(buf, sizeof buf, "plays:   %lld frames, %.3f s\n", (long long)frames, double(frames) / h.rate);
    text += buf;
    return true;
}

}  // namespace tools
