#pragma once
// What the acceptance tests read back from a run: files, the unit's trace,
// the sound in its WAV file, and the terminal the program leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "support/host_file.h"
#include "support/text_search.h"

namespace acceptance {

inline std::string file_bytes(const std::filesystem::path& path) { return support::host_file_text(path); }

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    return out;
}

using support::count_of;

// The unit's WAV output: 16-bit stereo after a 44-byte header. Read while it
// grows, so the header's sizes are not trusted; the left channel only.
struct Wav {
    int rate_hz = 0;
    std::vector<int> left;
};

inline uint32_t little_endian(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// Empty when the file is not a 16-bit stereo WAV (yet).
inline Wav read_wav(const std::filesystem::path& path) {
    std::string b = file_bytes(path);
    Wav w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
    int channels = 0, bits = 0, rate_hz = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        size_t size = little_endian(b, at + 4, 4);
        size_t body = at + 8;
        if (b.compare(at, 4, "fmt ") == 0 && body + 16 <= b.size()) {
            channels = int(little_endian(b, body + 2, 2));
            rate_hz = int(little_endian(b, body + 4, 4));
            bits = int(little_endian(b, body + 14, 2));
        } else if (b.compare(at, 4, "data") == 0) {
            if (channels != 2 || bits != 16) return w;
            // A file still being written: its sizes may lag behind its data.
            size_t end = size == 0 || body + size > b.size() ? b.size() : body + size;
            w.rate_hz = rate_hz;
            for (size_t i = body; i + 4 <= end; i += 4) w.left.push_back(int(int16_t(little_endian(b, i, 2))));
            return w;
        }
        at = body + size + (size & 1);
    }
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

// Esc ends a full-screen program: exit code 0, the terminal as it was, and
// the cursor at the start of a blank row (blanked by spaces where the
// terminal cannot erase one), so that the shell's prompt has a line of its own.
inline void expect_esc_leaves_a_clean_line(harness::Program& p) {
    p.send(harness::Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
    auto [row, col] = p.cursor();
    EXPECT_EQ(col, 1);
    EXPECT_EQ(p.row_text(row).find_first_not_of(' '), std::string::npos) << "row " << row << " of\n"
                                                                         << p.screen_text();
}

}  // namespace acceptance
