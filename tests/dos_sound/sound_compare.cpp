#include "sound_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dosbox.h"

namespace soundtest {
namespace {

constexpr int k_rate_hz = dostest::k_capture_rate_hz;
// Envelopes in steps of 5 ms, each the loudness of the 20 ms around it,
// so that a click shorter than a step counts the same wherever it falls.
constexpr int k_window_frames = k_rate_hz / 200;
constexpr int k_smooth_windows = 4;

// RMS per step of one channel (0 left, 1 right).
std::vector<double> envelope(const Sound& s, int channel) {
    std::vector<double> env;
    size_t frames = s.samples.size() / 2;
    for (size_t w = 0; w + k_window_frames <= frames; w += k_window_frames) {
        double sum = 0;
        for (size_t f = w; f < w + k_window_frames; ++f) {
            double v = s.samples[f * 2 + size_t(channel)];
            sum += v * v;
        }
        env.push_back(sum / k_window_frames);
    }
    std::vector<double> smooth(env.size());
    for (size_t i = 0; i < env.size(); ++i) {
        double sum = 0;
        for (size_t k = 0; k < size_t(k_smooth_windows) && i + k < env.size(); ++k) sum += env[i + k];
        smooth[i] = std::sqrt(sum / k_smooth_windows);
    }
    return smooth;
}

// The windows from the first to the last that sound (above a tenth of the
// loudest of either channel).
struct Span {
    int first = -1;
    int last = -1;
    double seconds() const { return double(last - first + 1) * k_window_frames / k_rate_hz; }
};
Span sounding(const std::vector<double>& left, const std::vector<double>& right) {
    double loudest = 0;
    for (size_t i = 0; i < left.size(); ++i) loudest = std::max({loudest, left[i], right[i]});
    Span s;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::max(left[i], right[i]) < loudest / 10) continue;
        if (s.first < 0) s.first = int(i);
        s.last = int(i);
    }
    return s;
}

double correlation(const std::vector<double>& a, int a_first, const std::vector<double>& b, int b_first, int n) {
    double ma = 0, mb = 0;
    for (int i = 0; i < n; ++i) {
        ma += a[size_t(a_first + i)];
        mb += b[size_t(b_first + i)];
    }
    ma /= n;
    mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i) {
        double x = a[size_t(a_first + i)] - ma, y = b[size_t(b_first + i)] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    if (aa == 0 || bb == 0) return aa == bb ? 1.0 : 0.0;
    return ab / std::sqrt(aa * bb);
}

// -1 all left .. 1 all right, by the loudest step of each channel: the
// resampling dulls a click differently from a tone, but its loudest
// moment the same on both sides.
double balance(const std::vector<double>& left, const std::vector<double>& right) {
    double l = 0, r = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        l = std::max(l, left[i]);
        r = std::max(r, right[i]);
    }
    return l + r > 0 ? (r - l) / (r + l) : 0.0;
}

// The left channel's pitch over the span, from its rising zero crossings.
double pitch_hz(const Sound& s, const Span& span) {
    size_t from = size_t(span.first) * k_window_frames, to = size_t(span.last + 1) * k_window_frames;
    int rising = 0;
    size_t first = 0, last = 0;
    for (size_t f = from + 1; f < to && f < s.samples.size() / 2; ++f) {
        if (s.samples[(f - 1) * 2] < 0 && s.samples[f * 2] >= 0) {
            if (rising == 0) first = f;
            last = f;
            ++rising;
        }
    }
    return rising < 2 ? 0.0 : double(rising - 1) * k_rate_hz / double(last - first);
}

}  // namespace

Sound read_capture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    Sound sound;
    sound.samples.resize(bytes.size() / 2);
    std::memcpy(sound.samples.data(), bytes.data(), sound.samples.size() * 2);
    return sound;
}

void expect_heard_alike(const Sound& host, const Sound& dos, const Expected& e) {
    std::vector<double> host_left = envelope(host, 0), host_right = envelope(host, 1);
    std::vector<double> dos_left = envelope(dos, 0), dos_right = envelope(dos, 1);
    Span h = sounding(host_left, host_right);
    Span d = sounding(dos_left, dos_right);
    ASSERT_GE(h.first, 0) << "the host played nothing";
    ASSERT_GE(d.first, 0) << "DOSBox played nothing";

    // One buffer: the card's two halves at the rate it plays, and DOSBox's
    // mixer block; a window either way for where the envelope is cut.
    double buffer_s = 2.0 * 256 / e.rate_hz + double(dostest::k_capture_block_frames) / k_rate_hz +
                      2.0 * k_window_frames / k_rate_hz;
    EXPECT_NEAR(d.seconds(), h.seconds(), buffer_s + e.stop_slack_seconds);
    // Each pass of a looped sound sounds as the first did, on both.
    const int pass_windows = int(std::lround(e.pass_seconds * k_rate_hz / k_window_frames));
    for (int k = 1; k < e.passes; ++k) {
        ASSERT_LT(d.first + (k + 1) * pass_windows, int(dos_left.size())) << "pass " << k + 1 << " is missing";
        ASSERT_LT(h.first + (k + 1) * pass_windows, int(host_left.size())) << "pass " << k + 1 << " is missing";
        EXPECT_GT(correlation(dos_left, d.first, dos_left, d.first + k * pass_windows, pass_windows), 0.9)
            << "pass " << k + 1 << " on DOS";
        EXPECT_GT(correlation(host_left, h.first, host_left, h.first + k * pass_windows, pass_windows), 0.9)
            << "pass " << k + 1 << " on the host";
    }

    // Where each begins is known to a window or two (the threshold cuts a
    // rising edge anywhere): the best of a few alignments, both channels
    // at the same one.
    constexpr int k_slack_windows = 6;
    int n = std::min(h.last - h.first, d.last - d.first) + 1 - k_slack_windows;
    ASSERT_GT(n, 10);
    double best_left = -1, best_right = -1;
    for (int lag = -k_slack_windows; lag <= k_slack_windows; ++lag) {
        if (d.first + lag < 0) continue;
        double l = correlation(host_left, h.first, dos_left, d.first + lag, n);
        double r = correlation(host_right, h.first, dos_right, d.first + lag, n);
        if (l + r > best_left + best_right) {
            best_left = l;
            best_right = r;
        }
    }
    EXPECT_GT(best_left, 0.9) << "left";
    EXPECT_GT(best_right, 0.9) << "right";
    // Where a click falls among the steps moves its loudest a little:
    // a tenth either way, against a panned sound's half.
    EXPECT_NEAR(balance(dos_left, dos_right), balance(host_left, host_right), 0.1);
    if (e.pitch_hz > 0) {
        EXPECT_NEAR(pitch_hz(dos, d), e.pitch_hz, e.pitch_hz * 0.02);
        EXPECT_NEAR(pitch_hz(host, h), e.pitch_hz, e.pitch_hz * 0.02);
    }
}

}  // namespace soundtest
