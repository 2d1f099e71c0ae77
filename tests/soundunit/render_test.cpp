/*
 * Plays short sounds through the driver's calls and checks the samples that come out. A test
 * writes a sound block into the machine's memory, starts it with play, then pulls output with
 * render, which returns left and right interleaved, or lets time go by with advance. Most expected
 * values rest on one conversion: a sample byte v comes out as (v - 128) * 256 at full level, so
 * 200 gives 18432 and 128 is silence. Durations scale by k_output_rate_hz over the sound's own
 * rate. Voices keep their state between calls, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "unit_machine.h"

namespace {

using namespace driver;

using soundunit::k_output_rate_hz;
using soundunit::UnitOptions;
using unit_test::k_other_sound_at;
using unit_test::k_sound_at;
using unit_test::options_with;
using unit_test::pcm16;
using unit_test::UnitMachine;

// The first period of volume's test tone, repeated as in its tone block.
std::vector<uint8_t> test_tone() {
    // Sixteen samples per period at 8000 Hz make 500 Hz.
    const uint8_t wave[16] = {128, 166, 230, 230, 230, 230, 230, 166, 128, 90, 26, 26, 26, 26, 26, 90};
    std::vector<uint8_t> samples;
    for (int p = 0; p < 160; ++p) samples.insert(samples.end(), wave, wave + 16);
    return samples;
}

// Counts how often the signal crosses zero on one side of interleaved output. Zero samples are
// skipped and the last sign is kept, so +, 0, - counts as one change and a silent stretch adds
// none.
int sign_changes(const std::vector<int16_t>& out, int channel) {
    int changes = 0, last = 0;
    for (size_t i = size_t(channel); i < out.size(); i += 2) {
        int sign = out[i] > 0 ? 1 : out[i] < 0 ? -1 : 0;
        if (sign == 0) continue;
        if (last != 0 && sign != last) ++changes;
        last = sign;
    }
    return changes;
}

TEST(Render, VolumeTestToneIsA500HzToneOf032Seconds) {
    UnitMachine b;
    // The block holds 160 * 16 = 2560 bytes but its header announces slightly less; 2559 frames at
    // 8000 Hz last 0.3199 s, well within the one percent allowed below.
    b.place_sound(k_sound_at, 0, 8000, test_tone(), 2558, 2559);  // as volume's tone block says
    b.play(k_sound_at);
    std::vector<int16_t> out;
    int frames = b.frames_until_silent(k_output_rate_hz, &out);
    double seconds = double(frames) / k_output_rate_hz;
    EXPECT_NEAR(seconds, 0.32, 0.32 * 0.01);
    // A period crosses zero twice, hence the division by 2.
    double hz = sign_changes(out, 0) / 2.0 / seconds;
    EXPECT_NEAR(hz, 500.0, 5.0);
    for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << "mono plays on both sides";
    // The wave holds 230 for five samples in a row, so interpolation reaches the peak exactly and
    // must not overshoot it.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), (230 - 128) * 256);
    EXPECT_EQ(b.render(16), std::vector<int16_t>(32, 0));  // silence once it has ended
}

TEST(Render, LinearInterpolationBetweenSourceFrames) {
    UnitMachine b;
    // At 4410 Hz one source frame spans ten output frames, so the ramp from 0 to 10000 climbs 1000
    // per output frame and k = 10 lands on the second source frame.
    b.place_sound(k_sound_at, k_flag_16bit, 4410, pcm16({0, 10000, 10000, 10000}));
    b.play(k_sound_at);
    std::vector<int16_t> out = b.render(11);
    for (int k = 0; k <= 10; ++k) EXPECT_NEAR(out[size_t(k) * 2], 1000 * k, 1) << k;
}

TEST(Render, Stereo16BitKeepsLeftAndRightApart) {
    UnitMachine b;
    std::vector<int16_t> frames;
    for (int i = 0; i < 1000; ++i) {
        frames.push_back(int16_t(16000 * std::sin(i * 0.1)));  // left: a tone
        frames.push_back(-12000);                              // right: a constant
    }
    b.place_sound(k_sound_at, k_flag_stereo | k_flag_16bit, 22050, pcm16(frames));
    b.play(k_sound_at);
    // 1000 frames at 22050 Hz fill about 2000 output frames, so 1800 end before the sound does and
    // the right side has to stay constant throughout.
    std::vector<int16_t> out = b.render(1800);
    int loud_left = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        ASSERT_EQ(out[i + 1], -12000) << "frame " << i / 2;
        if (std::abs(out[i]) > 8000) ++loud_left;
    }
    // A sine is above half its peak in size for two thirds of the time, about 1200 of these 1800
    // frames; 600 leaves a wide margin while still ruling out a silent left side.
    EXPECT_GT(loud_left, 600);
}

// Level is a fraction of 127, rounded to nearest: 20000 * 64 / 127 = 10078.7 gives 10079. At 127
// both ends of the 16-bit range pass unchanged, and 200, which is out of range, leaves the sound
// at full level.
TEST(Render, LevelScalesTheOutput) {
    struct Case {
        int level;
        int16_t sample;
        int expected;
    } cases[] = {
        {0, 32767, 0}, {127, 32767, 32767}, {127, -32768, -32768}, {64, 20000, 10079}, {200, 20000, 20000},
    };
    for (const Case& c : cases) {
        UnitMachine b;
        b.place_sound(k_sound_at, k_flag_16bit, 8000, pcm16(std::vector<int16_t>(800, c.sample)));
        b.call(k_fn_set_level, uint8_t(c.level));
        b.play(k_sound_at);
        std::vector<int16_t> out = b.render(1000);
        for (int16_t s : out) ASSERT_EQ(s, c.expected) << "level " << c.level;
    }
}

TEST(Render, LevelWrittenInPlaceTakesEffectAtTheNextBlock) {
    UnitMachine b;
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(800, 255));
    b.play(k_sound_at);
    EXPECT_EQ(b.render(1)[0], 127 * 256);
    // Goes past the set_level call and writes the status byte directly, so the unit has to read
    // the level from memory again for the next render.
    b.machine.memory().write8(machine::linear(b.info.status) + k_status_level, 0);
    EXPECT_EQ(b.render(1)[0], 0);
}

TEST(Render, VoicesSaturateInsteadOfWrapping) {
    UnitMachine b;
    b.place_sound(k_sound_at, k_flag_16bit, 8000, pcm16(std::vector<int16_t>(800, 30000)));
    b.place_sound(k_other_sound_at, k_flag_16bit, 8000, pcm16(std::vector<int16_t>(800, -30000)));
    // Four voices add up to 120000, far outside 16 bits; a wrapped sum would come out as a wrong
    // and possibly negative sample.
    for (int v = 0; v < 4; ++v) b.play(k_sound_at, 1, v);
    EXPECT_EQ(b.render(1)[0], 32767);
    for (int v = 0; v < 4; ++v) b.play(k_other_sound_at, 1, v);
    EXPECT_EQ(b.render(1)[1], -32768);
    b.call(k_fn_stop_voice, 0);
    b.call(k_fn_stop_voice, 1);
    // Voice 2 goes back to +30000 while voice 3 still plays -30000, so the sum is exactly zero.
    b.play(k_sound_at, 1, 2);
    EXPECT_EQ(b.render(1)[0], 0);  // one of each left
}

TEST(Render, RepeatCounts) {
    // 800 source frames at 8000 Hz last a tenth of a second. A repeat count of 0 below plays one
    // pass, just as 1 does.
    const int once = 800 * k_output_rate_hz / 8000;  // output frames of one pass
    struct Case {
        int repeat;
        int frames;
    } cases[] = {{1, once}, {3, 3 * once}, {0, once}};
    for (const Case& c : cases) {
        UnitMachine b;
        int drops = 0;
        b.unit->set_status_listener([&] { ++drops; });
        b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(800, 200));
        b.play(k_sound_at, c.repeat);
        // The limit of ten passes makes a sound that fails to end show up as a wrong count instead
        // of a hang.
        EXPECT_NEAR(b.frames_until_silent(10 * once), c.frames, 2) << c.repeat;
        EXPECT_EQ(b.status().playing(), 0);
        EXPECT_EQ(drops, 1);  // the program waiting for the end is woken once
    }
}

TEST(Render, LoopedSoundSoundsUntilStopped) {
    UnitMachine b;
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(100, 200));
    b.play(k_sound_at, 255);
    // The division comes before the multiplication and drops a fraction of a frame per pass, so
    // this stops just short of fifty full passes.
    b.unit->advance(100 * k_output_rate_hz / 8000 * 50);  // fifty passes
    EXPECT_NE(b.status().playing(), 0);
    EXPECT_EQ(b.render(1)[0], 72 * 256);
    b.call(k_fn_stop_voice, 0);
    EXPECT_EQ(b.status().playing(), 0);
    EXPECT_EQ(b.render(4), std::vector<int16_t>(8, 0));
}

// The pass under way counts as the last one: with two and a half passes played, half a pass
// remains. The sound is neither cut off nor given another full pass.
TEST(Render, SetRepeatOneEndsALoopAfterThePassThatPlays) {
    UnitMachine b;
    const int once = 800 * k_output_rate_hz / 8000;
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(800, 200));
    b.play(k_sound_at, 255);
    b.unit->advance(once * 5 / 2);  // half-way through the third pass
    b.call(k_fn_set_repeat, 0, 1);
    EXPECT_NEAR(b.frames_until_silent(10 * once), once / 2, 2);
}

// Pan belongs to the voice and outlives both the sound and stop_all: a stereo start leaves voice 0
// on the left, and the mono sound played next inherits that. The cases share one machine and
// depend on their order; the last expects the pan of 96 to survive a refused 200. Right of centre
// the left side fades as (127 - control) / 63, so 96 gives 31 / 63 while the right stays full.
TEST(Render, PanOfVoicesAfterStereoAndVoiceControl) {
    UnitMachine b;
    b.place_sound(k_sound_at, k_flag_stereo, 8000, std::vector<uint8_t>(800, 200));
    b.place_sound(k_other_sound_at, 0, 8000, std::vector<uint8_t>(800, 200));
    b.play(k_sound_at);
    b.call(k_fn_stop_all, 0);
    struct Case {
        const char* name;
        int control;  // -1: none
        int left, right;
    } cases[] = {
        {"still the left half of stereo", -1, 72 * 256, 0},
        {"64: back to mono", 64, 72 * 256, 72 * 256},
        {"0: left only", 0, 72 * 256, 0},
        {"127: right only", 127, 0, 72 * 256},
        {"96: leaning right", 96, 72 * 256 * 31 / 63, 72 * 256},
        {"above 127 is not a position", 200, 72 * 256 * 31 / 63, 72 * 256},
    };
    for (const Case& c : cases) {
        if (c.control >= 0) b.call(k_fn_voice_control, 0, uint8_t(c.control));
        b.play(k_other_sound_at);
        std::vector<int16_t> out = b.render(1);
        EXPECT_NEAR(out[0], c.left, 1) << c.name;
        EXPECT_NEAR(out[1], c.right, 1) << c.name;
    }
}

TEST(Render, StereoOnOneVoiceMixesBothHalves) {
    UnitMachine b(options_with([](UnitOptions& o) { o.voices = 1; }));
    // The first frame is +25600 on the left and -25600 on the right, which cancel when mixed. If
    // either half were dropped, the output would not be zero.
    b.place_sound(k_sound_at, k_flag_stereo, 8000, {228, 28, 228, 28, 228, 128, 228, 128});
    b.play(k_sound_at);
    std::vector<int16_t> out = b.render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(Render, OutputOffReadsNothingMore) {
    UnitMachine b;
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(8000, 200));
    // Looped, so the silence checked below cannot come from the sound running out.
    b.play(k_sound_at, 255);
    b.call(k_fn_enable_output, 0);
    // The program takes its memory back and fills it with something else:
    // nothing of it may be heard.
    b.machine.memory().fill(machine::linear(k_sound_at), 255, 8020);
    EXPECT_EQ(b.render(4410), std::vector<int16_t>(8820, 0));
    EXPECT_EQ(b.status().playing(), 0);
}

// The header is taken when the voice starts: a change to it while the sound
// plays (which the other thread could read half done) is heard only from the
// next start.
TEST(Render, HeaderIsTakenWhenTheVoiceStarts) {
    UnitMachine b;
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(8000, 200));
    b.play(k_sound_at);
    b.render(100);
    // Ten frames would be over after about 55 output frames, so a unit that read the header again
    // would already be silent in the render below.
    b.machine.memory().write32(machine::linear(k_sound_at) + 16, 10);  // frames
    b.machine.memory().write8(machine::linear(k_sound_at) + 1, k_flag_stereo);
    std::vector<int16_t> out = b.render(4410);
    EXPECT_EQ(out[8818], 72 * 256);  // still the mono sound, on both sides
    EXPECT_EQ(out[8819], 72 * 256);
    EXPECT_EQ(b.status().playing(), 1);
    b.play(k_sound_at);
    b.render(100);
    EXPECT_EQ(b.status().playing(), 0);  // 10 frames at 8000 Hz are over
}

}  // namespace

namespace {

// When each voice stops, block by block, rendered or only let pass.
std::vector<int> masks_block_by_block(UnitMachine& b, bool rendered, int block, int blocks) {
    // One entry per block, taken after the block has passed; 0 means no voice is playing any more.
    std::vector<int> masks;
    for (int i = 0; i < blocks; ++i) {
        if (rendered) b.render(block);
        else b.unit->advance(block);
        masks.push_back(b.status().playing());
    }
    return masks;
}

}  // namespace

// Time let pass without samples (an output nobody hears) ends every voice in
// the same block as rendering does, and the unit foretells that block.
TEST(Render, TimeWithoutSamplesEndsSoundsAsRenderingDoes) {
    struct Case {
        const char* name;
        uint8_t flags;
        uint16_t rate;
        int bytes;
        int repeat;
        int block;  // output frames at a time
    } cases[] = {
        {"once, 8 kHz", 0, 8000, 800, 1, 37},
        {"three passes, 22 kHz", 0, 22050, 301, 3, 100},
        {"stereo 16-bit, twice", k_flag_stereo | k_flag_16bit, 44100, 4000, 2, 512},
        {"one frame, 44.1 kHz, five passes", 0, 44100, 1, 5, 2},
        {"without end", 0, 11025, 500, 255, 1000},
        {"the block one frame", 0, 8000, 10, 2, 1},
    };
    for (const Case& c : cases) {
        UnitMachine rendered, passed;
        for (UnitMachine* b : {&rendered, &passed}) {
            b->place_sound(k_sound_at, c.flags, c.rate, std::vector<uint8_t>(size_t(c.bytes), 200));
            b->play(k_sound_at, c.repeat);
        }
        // Asked before any time passes, so the answer counts from the start of the sound.
        // UINT64_MAX sets no limit on the search and is also what comes back for a sound without
        // end.
        uint64_t foretold = passed.unit->frames_until_change(UINT64_MAX);
        // 200 blocks are enough for each finite case: the longest in blocks, 20 source frames at
        // 8000 Hz taken one output frame at a time, needs about 111.
        std::vector<int> want = masks_block_by_block(rendered, true, c.block, 200);
        std::vector<int> got = masks_block_by_block(passed, false, c.block, 200);
        EXPECT_EQ(got, want) << c.name;
        auto first_silent = std::find(want.begin(), want.end(), 0);
        if (c.repeat == 255) {
            EXPECT_EQ(first_silent, want.end()) << c.name;
            EXPECT_EQ(foretold, UINT64_MAX) << c.name;
        } else {
            ASSERT_NE(first_silent, want.end()) << c.name;
            // The block in which the voice fell silent is the one holding the foretold frame.
            EXPECT_EQ(uint64_t(first_silent - want.begin()), (foretold - 1) / uint64_t(c.block)) << c.name;
        }
    }
}
