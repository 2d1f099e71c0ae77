#pragma once
// What the acceptance tests read back from a run: files, the unit's trace
// and the sound in its WAV file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace acceptance {

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

inline int count_of(std::string_view text, std::string_view part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The unit's WAV output: 16-bit stereo after a 44-byte header. Read while it
// grows, so the header's sizes are not trusted; the left channel only.
struct Wav {
    int rate_hz = 0;
    std::vector<int> left;
};

inline Wav read_wav(const std::filesystem::path& path) {
    std::string b = file_bytes(path);
    Wav w;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    w.rate_hz = int(uint8_t(b[24]) | uint8_t(b[25]) << 8 | uint8_t(b[26]) << 16 | uint32_t(uint8_t(b[27])) << 24);
    for (size_t i = 44; i + 4 <= b.size(); i += 4)
        w.left.push_back(int(int16_t(uint16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8))));
    return w;
}

// A stretch of sound between silences of at least gap_s.
struct Stretch {
    double start_s = 0, seconds = 0;
    int peak = 0;
};

inline std::vector<Stretch> stretches(const Wav& w, int threshold, double gap_s = 0.05) {
    std::vector<Stretch> out;
    if (w.rate_hz <= 0) return out;
    const size_t gap = size_t(gap_s * w.rate_hz);
    long first = -1, last = -1;
    int peak = 0;
    auto close = [&] {
        if (first >= 0)
            out.push_back({double(first) / w.rate_hz, double(last - first + 1) / w.rate_hz, peak});
        first = -1;
        peak = 0;
    };
    for (size_t i = 0; i < w.left.size(); ++i) {
        int a = std::abs(w.left[i]);
        if (a < threshold) continue;
        if (first >= 0 && i - size_t(last) > gap) close();
        if (first < 0) first = long(i);
        last = long(i);
        if (a > peak) peak = a;
    }
    close();
    return out;
}

// True when the WAV file ends in at least seconds of silence after some
// sound: what was played has been written out in full.
inline bool ends_quiet(const std::filesystem::path& path, int threshold, double seconds) {
    Wav w = read_wav(path);
    std::vector<Stretch> s = stretches(w, threshold);
    if (s.empty()) return false;
    double end_s = double(w.left.size()) / w.rate_hz;
    return end_s - (s.back().start_s + s.back().seconds) >= seconds;
}

}  // namespace acceptance
