#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A sound's level over time on one line of block characters, left and right
// apart for stereo, so that a silent, clipped or one-sided file shows without
// playing it.
namespace tools {

constexpr int k_picture_columns = 60;

// The peaks of a sound's samples, gathered as its frames come (a long file
// is never held whole).
class LevelPicture {
public:
    // `rows`: 1 for mono, 2 for left and right; `total_frames` the length.
    LevelPicture(int rows, int64_t total_frames, int bits);
    // Interleaved frames of `rows` samples each, in -1..1.
    void add(const float* samples, size_t frames);
    // "level:   |▁▂▅█▇▃ |  peak -0.2 dBFS" and a "right:" line for stereo.
    std::string text() const;

private:
    int rows_;
    int64_t total_frames_;
    int64_t seen_ = 0;
    float full_scale_;  // the largest positive sample the width holds
    std::vector<float> peaks_;  // rows_ x k_picture_columns
    std::vector<int64_t> clipped_;  // samples at full scale, per row
};

}  // namespace tools
