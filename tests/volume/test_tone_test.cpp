/*
 * Checks the test tone at three points: the samples tone_sample computes, the block the driver is
 * handed, and the audio the unit renders from it. The tone is 160 periods of 16 samples, 2560
 * bytes, and at 8000 samples a second that makes 500 Hz for 0.32 s. What the program hands over
 * can be read only while it runs, so the tests look from before_wait at wait 1, when Enter has
 * been handled and Esc has not.
 */
#include <gtest/gtest.h>

#include "volume_machine.h"

namespace {

using namespace volume;

using volume_test::VolumeMachine;
using Period = std::vector<int>;

Period period_of(const std::vector<uint8_t>& samples, int p) {
    return Period(samples.begin() + p * 16, samples.begin() + (p + 1) * 16);
}

TEST(TestTone, PeriodsRiseHoldAndDecayFromTheWave) {
    // 128 is silence, and the second half of a period mirrors the first around it: 230 and 26 both
    // lie 102 away. The loud samples start at 102, reach 106 at period 4 and hold 112 from period
    // 5. The later rows fit a fall of one per period after period 40: at 100 the distance is 112 -
    // 60 = 52, giving 180 and 76, and at 152 it is 0.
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
    VolumeMachine b;
    b.load_unit(64, false);
    volume_test::HandedSound s;
    uint16_t rate = 0;
    b.frontend.before_wait = [&](int waits) {
        // At wait 0 no set_sound has been traced yet, so there would be no block to read.
        if (waits != 1) return;
        s = b.handed_sound();
        rate = b.status().rate();
    };
    b.keys({machine::k_key_enter, machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    // Without a block the samples stay empty, and the checks below would index past their end.
    ASSERT_FALSE(machine::is_null(s.block));
    EXPECT_TRUE(s.in_program_image);
    EXPECT_EQ(s.header.kind, 1);
    EXPECT_EQ(s.header.flags, 0);
    EXPECT_EQ(s.header.rate, 8000);
    // One less than the 2560 bytes of samples; frames is one less again.
    EXPECT_EQ(s.header.length, 2559);
    EXPECT_EQ(s.header.aux, 0u);
    EXPECT_EQ(s.header.frames, 2558);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(period_of(s.samples, 0), Period({128, 166, 230, 230, 230, 230, 230, 166, 128, 90, 26, 26, 26, 26, 26, 90}));
    EXPECT_EQ(period_of(s.samples, 5), Period({128, 176, 240, 240, 240, 240, 240, 176, 128, 80, 16, 16, 16, 16, 16, 80}));
    for (int p = 152; p < 160; ++p) EXPECT_EQ(period_of(s.samples, p), Period(16, 128)) << p;
    for (int p = 0; p < 160; ++p)
        for (int i = 0; i < 16; ++i) ASSERT_EQ(s.samples[size_t(p * 16 + i)], tone_sample(p, i)) << p << ' ' << i;
}

// What the unit plays after Enter: about 0.32 s of a 500 Hz tone, then silence.
TEST(TestTone, TheUnitPlaysHalfAKilohertzForAThirdOfASecond) {
    VolumeMachine b;
    b.load_unit(127, false);
    // Left and right samples alternate, so frame f has its left sample at 2 * f.
    std::vector<int16_t> audio(size_t(soundunit::k_output_rate_hz) * 2);  // one second, stereo
    b.frontend.before_wait = [&](int waits) {
        if (waits == 1) b.unit->render(audio.data(), soundunit::k_output_rate_hz);
    };
    b.keys({machine::k_key_enter, machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);

    int first = -1, last = -1, rising = 0;
    for (int f = 0; f < soundunit::k_output_rate_hz; ++f) {
        int left = audio[size_t(2 * f)];
        // Zeros inside the tone do no harm, as only the first and last sounding frames are kept.
        if (left == 0) continue;
        if (first < 0) first = f;
        last = f;
    }
    // Each period crosses from zero or below to above zero once, so the count of rises is the
    // count of audible periods.
    for (int f = 1; f < soundunit::k_output_rate_hz; ++f)
        if (audio[size_t(2 * (f - 1))] <= 0 && audio[size_t(2 * f)] > 0) ++rising;
    ASSERT_GE(first, 0) << "nothing played";
    double seconds = double(last - first + 1) / soundunit::k_output_rate_hz;
    // The last eight periods are silent by themselves.
    EXPECT_NEAR(seconds, 152.0 / 500, 0.005);
    EXPECT_NEAR(rising, 152, 2);
}

TEST(TestTone, IsSetUpOnceAndPlayedAfterEveryChangeAndEnter) {
    VolumeMachine b;
    // 64 lies between two steps and counts as volume 12, whose own level is 71. Up and then Down
    // therefore end at 71, not back at 64.
    b.load_unit(64, false);  // volume 12
    b.extended(machine::k_scan_up);
    b.keys({machine::k_key_enter});
    b.extended(machine::k_scan_down);
    b.keys({machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    std::string block = b.set_sound_line();
    std::vector<std::string> expected = {
        "enable_output 1", "set_timer 45",                       // set-up
        "set_level 84",    block,          "start_voice 0 1",    // Up to 13
        block,             "start_voice 0 1",                    // Enter
        "set_level 71",    block,          "start_voice 0 1",    // Down to 12
        "set_timer 37",    "enable_output 0",                    // Esc
    };
    EXPECT_EQ(b.calls(), expected);
    EXPECT_EQ(b.status().rate(), volume_test::k_rate_before);
}

}  // namespace
