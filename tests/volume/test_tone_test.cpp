#include <gtest/gtest.h>

#include "volume_bench.h"

namespace {

using volume_test::Bench;
using Period = std::vector<int>;

Period period_of(const std::vector<uint8_t>& samples, int p) {
    return Period(samples.begin() + p * 16, samples.begin() + (p + 1) * 16);
}

TEST(TestTone, PeriodsRiseHoldAndDecayFromTheWave) {
    struct Case {
        int period;
        Period samples;
    } cases[] = {
        {0, {128, 166, 230, 230, 230, 230, 230, 166, 128, 90, 26, 26, 26, 26, 26, 90}},
        {4, {128, 170, 234, 234, 234, 234, 234, 170, 128, 86, 22, 22, 22, 22, 22, 86}},
        {5, {128, 176, 240, 240, 240, 240, 240, 176, 128, 80, 16, 16, 16, 16, 16, 80}},
        {39, {128, 176, 240, 240, 240, 240, 240, 176, 128, 80, 16, 16, 16, 16, 16, 80}},
        {41, {128, 175, 239, 239, 239, 239, 239, 175, 128, 81, 17, 17, 17, 17, 17, 81}},
        // The softer samples reach silence long before the loud ones.
        {100, {128, 128, 180, 180, 180, 180, 180, 128, 128, 128, 76, 76, 76, 76, 76, 128}},
        {151, {128, 128, 129, 129, 129, 129, 129, 128, 128, 128, 127, 127, 127, 127, 127, 128}},
        {152, Period(16, 128)},
        {159, Period(16, 128)},
    };
    for (const Case& c : cases) {
        Period got;
        for (int s = 0; s < 16; ++s) got.push_back(tone_sample(c.period, s));
        EXPECT_EQ(got, c.samples) << "period " << c.period;
    }
}

// Enter plays the tone: the driver is handed the block in the program's own
// memory and reads header and samples there.
TEST(TestTone, TheDriverReadsBlockAndSamplesInPlace) {
    Bench b;
    b.load_driver(64, 0);
    b.keys({pc::k_key_enter, pc::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    ASSERT_EQ(b.sounds.size(), 1u);
    const volume_test::HandedSound& s = b.sounds[0];
    EXPECT_TRUE(s.in_program_image);
    EXPECT_EQ(s.header.kind, 1);
    EXPECT_EQ(s.header.flags, 0);
    EXPECT_EQ(s.header.rate, 8000);
    EXPECT_EQ(s.header.length, 2559);
    EXPECT_EQ(s.header.aux, 0u);
    EXPECT_EQ(s.header.frames, 2558);
    EXPECT_EQ(s.rate_at_the_time, 8000);
    EXPECT_EQ(period_of(s.samples, 0), Period({128, 166, 230, 230, 230, 230, 230, 166, 128, 90, 26, 26, 26, 26, 26, 90}));
    EXPECT_EQ(period_of(s.samples, 5), Period({128, 176, 240, 240, 240, 240, 240, 176, 128, 80, 16, 16, 16, 16, 16, 80}));
    for (int p = 152; p < 160; ++p) EXPECT_EQ(period_of(s.samples, p), Period(16, 128)) << p;
    for (int p = 0; p < 160; ++p)
        for (int i = 0; i < 16; ++i) ASSERT_EQ(s.samples[size_t(p * 16 + i)], tone_sample(p, i)) << p << ' ' << i;
}

TEST(TestTone, IsSetUpOnceAndPlayedAfterEveryChangeAndEnter) {
    Bench b;
    b.load_driver(64, 0);  // volume 12
    b.extended(pc::k_scan_up);
    b.keys({pc::k_key_enter});
    b.extended(pc::k_scan_down);
    b.keys({pc::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    char block[32];
    ASSERT_EQ(b.sounds.size(), 3u);
    std::snprintf(block, sizeof block, "set_sound %04X:%04X", b.sounds[0].block.seg, b.sounds[0].block.off);
    std::vector<std::string> expected = {
        "enable_output 1", "set_timer 45",                       // set-up
        "set_level 84",    block,          "start_voice 0 1",    // Up to 13
        block,             "start_voice 0 1",                    // Enter
        "set_level 71",    block,          "start_voice 0 1",    // Down to 12
        "set_timer 99",    "enable_output 0",                    // Esc
    };
    EXPECT_EQ(b.calls, expected);
    EXPECT_EQ(b.status().rate(), volume_test::k_rate_before);
}

}  // namespace
