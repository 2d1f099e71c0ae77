/*
 * Turns a stream of samples into a small text meter with one bar of peaks per channel. Frames are
 * fed in order, in batches of any size, and a running frame count shared between batches decides
 * which column each one falls in. Only the highest level per column and a count of full-scale
 * samples are kept, and the text is built from those at the end.
 */
#include "tools/level_picture.h"

#include <cmath>
#include <cstdio>

namespace tools {

namespace {

// Eight steps of 6 dB each from -48 dB, the 8-bit samples' floor, the top
// one from -6 dB; below the floor a blank.
const char* const k_steps[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr double k_floor_db = -48.0;

// A peak of exactly -48 dB gives step 1 and -6 dB gives step 8; 0 dB would give 9, hence the cap.
// Zero returns early because its logarithm is not finite.
std::string step_of(float peak) {
    if (peak <= 0) return k_steps[0];
    double db = 20.0 * std::log10(double(peak));
    if (db < k_floor_db) return k_steps[0];
    int step = 1 + int((db - k_floor_db) / 6.0);
    return k_steps[step > 8 ? 8 : step];
}

}  // namespace

LevelPicture::LevelPicture(int rows, int64_t total_frames, int bits)
    : rows_(rows < 2 ? 1 : 2),
      total_frames_(total_frames),
      full_scale_(bits == 8 ? 127.0f / 128.0f : 32767.0f / 32768.0f),
      peaks_(size_t(rows_) * k_picture_columns, 0.0f),
      clipped_(size_t(rows_), 0) {}

void LevelPicture::add(const float* samples, size_t frames) {
    for (size_t f = 0; f < frames; ++f, ++seen_) {
        // Multiplying before dividing keeps the fraction: frame 500 of 1000 lands in column 30.
        // Frames beyond the announced total go into the last column.
        int64_t column = total_frames_ > 0 ? seen_ * k_picture_columns / total_frames_ : 0;
        if (column >= k_picture_columns) column = k_picture_columns - 1;
        for (int r = 0; r < rows_; ++r) {
            float s = samples[f * size_t(rows_) + size_t(r)];
            float level = std::fabs(s);
            float& peak = peaks_[size_t(r) * k_picture_columns + size_t(column)];
            if (level > peak) peak = level;
            // The two sides differ because the positive range stops one step short of 1.0: at 8
            // bits, 127/128 already counts.
            if (s <= -1.0f || s >= full_scale_) ++clipped_[size_t(r)];
        }
    }
}

std::string LevelPicture::text() const {
    static const char* const k_names[2][2] = {{"level:   ", ""}, {"left:    ", "right:   "}};
    std::string out;
    for (int r = 0; r < rows_; ++r) {
        float top = 0;
        out += k_names[rows_ - 1][r];
        out += '|';
        for (int c = 0; c < k_picture_columns; ++c) {
            float peak = peaks_[size_t(r) * k_picture_columns + size_t(c)];
            out += step_of(peak);
            if (peak > top) top = peak;
        }
        out += '|';
        char buf[120];
        if (top <= 0) {
            std::snprintf(buf, sizeof buf, "  silent\n");
        } else if (clipped_[size_t(r)] > 0) {
            std::snprintf(buf, sizeof buf, "  peak 0.0 dBFS, %lld samples at full scale (clipped)\n",
                          static_cast<long long>(clipped_[size_t(r)]));
        } else {
            std::snprintf(buf, sizeof buf, "  peak %.1f dBFS\n", 20.0 * std::log10(double(top)));
        }
        out += buf;
    }
    return out;
}

}  // namespace tools
