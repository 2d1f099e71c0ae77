// qvconvert --info's level picture and its advice for a sound too large for
// listen: the exact lines, for sounds made to show one thing each.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/level_picture.h"
#include "tools/sound_fit.h"

namespace {

std::string times(int n, const std::string& block) {
    std::string out;
    for (int i = 0; i < n; ++i) out += block;
    return out;
}

// `frames` frames of `rows` channels, each channel's sample given by its function of the frame.
std::vector<float> frames_of(int frames, int rows, float (*left)(int, int), float (*right)(int, int) = nullptr) {
    std::vector<float> s;
    for (int f = 0; f < frames; ++f) {
        s.push_back(left(f, frames));
        if (rows == 2) s.push_back(right(f, frames));
    }
    return s;
}

struct PictureCase {
    const char* what;
    int rows, bits;
    std::vector<float> samples;
    std::string text;
};

TEST(LevelPicture, ShowsSilenceClippingAndOneSidedSound) {
    const int n = 600;  // ten frames a column
    auto zero = [](int, int) { return 0.0f; };
    auto full = [](int f, int) { return f % 2 ? 1.0f : -1.0f; };
    auto half = [](int f, int) { return f % 2 ? 0.5f : -0.5f; };
    auto second_half = [](int f, int total) { return f >= total / 2 ? 0.5f : 0.0f; };
    auto quiet = [](int, int) { return 0.01f; };  // -40 dB: the second step of 6 dB above -48
    const PictureCase cases[] = {
        {"silent", 1, 16, frames_of(n, 1, zero), "level:   |" + std::string(60, ' ') + "|  silent\n"},
        {"clipped", 1, 16, frames_of(n, 1, full),
         "level:   |" + times(60, "█") + "|  peak 0.0 dBFS, 600 samples at full scale (clipped)\n"},
        {"8-bit full scale is 127/128", 1, 8, frames_of(n, 1, [](int, int) { return 127.0f / 128.0f; }),
         "level:   |" + times(60, "█") + "|  peak 0.0 dBFS, 600 samples at full scale (clipped)\n"},
        {"its envelope over time", 1, 16, frames_of(n, 1, second_half),
         "level:   |" + std::string(30, ' ') + times(30, "▇") + "|  peak -6.0 dBFS\n"},
        {"quiet", 1, 16, frames_of(n, 1, quiet), "level:   |" + times(60, "▂") + "|  peak -40.0 dBFS\n"},
        {"one-sided stereo", 2, 16, frames_of(n, 2, half, zero),
         "left:    |" + times(60, "▇") + "|  peak -6.0 dBFS\nright:   |" + std::string(60, ' ') + "|  silent\n"},
    };
    for (const PictureCase& c : cases) {
        tools::LevelPicture picture(c.rows, int64_t(c.samples.size()) / c.rows, c.bits);
        // Given in two pieces, as a file is read.
        size_t first = c.samples.size() / 3 / size_t(c.rows);
        picture.add(c.samples.data(), first);
        picture.add(c.samples.data() + first * size_t(c.rows), c.samples.size() / size_t(c.rows) - first);
        EXPECT_EQ(picture.text(), c.text) << c.what;
    }
}

TEST(LevelPicture, AnEmptySoundIsSilent) {
    tools::LevelPicture picture(1, 0, 16);
    EXPECT_EQ(picture.text(), "level:   |" + std::string(60, ' ') + "|  silent\n");
}

struct FitCase {
    int64_t frames;
    int rate_hz, bits, channels;
    std::string advice;
};

TEST(SoundFit, TheNearestSettingsThatFitAreNamedWithTheirOptions) {
    const FitCase cases[] = {
        // Its own rate kept, in 8-bit mono.
        {441000, 44100, 16, 2, "at 44100 Hz, 8-bit mono it is 431 KB (qvconvert --rate 44100 --bits 8 --mono)"},
        // 8 bits alone are enough.
        {300000, 16000, 16, 1, "at 16000 Hz, 8-bit mono it is 293 KB (qvconvert --rate 16000 --bits 8)"},
        // A lower rate is needed: a minute of CD sound.
        {2646000, 44100, 16, 2, "at 8000 Hz, 8-bit mono it is 469 KB (qvconvert --rate 8000 --bits 8 --mono)"},
        // Stereo kept: 8 bits are tried before one channel.
        {150000, 22050, 16, 2, "at 22050 Hz, 8-bit stereo it is 293 KB (qvconvert --rate 22050 --bits 8)"},
        {3600000, 1000, 8, 1, "no setting makes it fit: even at 1000 Hz, 8-bit mono it is 3516 KB"},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(tools::fit_advice(c.frames, c.rate_hz, c.bits, c.channels), c.advice) << c.frames << " at " << c.rate_hz;
    tools::FitSettings s = tools::fitting_settings(2646000, 44100, 16, 2);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.size_bytes, 480020);
    EXPECT_LE(s.size_bytes, 556992);
    // At 11025 Hz it would not have fitted: the rate chosen is the highest that does.
    EXPECT_GT(tools::sound_file_bytes(2646000, 44100, 11025, 8, 1), 556992);
}

}  // namespace
