/*
 * Puts the unit's driver functions through tables of calls and checks what they leave in the
 * status block: the mask of sounding voices, the level, the timer value and the rate. A fixture
 * places its sounds in the machine's memory and sets a rate of 8000 Hz, so a test can start voices
 * straight away. Time passes by rendering output frames, so the lengths of sounds are checked in
 * frames and not against a clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "unit_machine.h"

namespace {

using namespace driver;

using soundunit::UnitOptions;
using unit_test::k_other_sound_at;
using unit_test::k_sound_at;
using unit_test::options_with;
using unit_test::UnitMachine;

// Calls of the table below; set_sound takes one of the fixture's sounds.
enum Sound { mono = 0, stereo = 1, empty = 2, none = 3 };
// For set_sound, al is a Sound and bl is not used; for the other functions both are passed on as
// bytes.
struct Call {
    int function, al, bl;
};

struct FunctionMachine : UnitMachine {
    explicit FunctionMachine(const UnitOptions& o = {}) : UnitMachine(o) {
        std::vector<uint8_t> bytes(4000, 200);
        place_sound(k_sound_at, 0, 8000, bytes);
        place_sound(k_other_sound_at, k_flag_stereo, 8000, bytes);
        place_sound(empty_at, 0, 8000, {});
        // The rate goes in before the call, because set_timer takes the rate it finds in the
        // status block at that moment.
        status().set_rate(8000);
        call(k_fn_set_timer, 45);
    }

    // A sound is given by far pointer, which does not fit in al and bl, so set_sound goes through
    // driver_set_sound. There al indexes the array unchecked and must be 0 to 3.
    void run(const Call& c) {
        if (c.function != k_fn_set_sound) return call(c.function, uint8_t(c.al), uint8_t(c.bl));
        // In the order of enum Sound; the last entry is the null pointer that none stands for.
        const machine::FarPtr at[] = {k_sound_at, k_other_sound_at, empty_at, machine::FarPtr{}};
        driver_set_sound(machine, at[c.al]);
    }

    static constexpr machine::FarPtr empty_at{0x7000, 0};
};

TEST(Functions, EffectOnStatusBlockAndVoices) {
    const Call set_mono{k_fn_set_sound, mono, 0};
    // Voice goes in al and the repeat in bl.
    auto start = [](int voice, int repeat = 1) { return Call{k_fn_start_voice, voice, repeat}; };
    struct Case {
        const char* name;
        int voices;
        std::vector<Call> calls;
        // Starting voices 0, 2 and 3 gives 1 + 4 + 8 = 0xD.
        int playing;  // bit per sounding voice
        int level;
    } cases[] = {
        {"set_level changes level at once", 4, {{k_fn_set_level, 20, 0}}, 0, 20},
        {"set_level above the table is kept as given", 4, {{k_fn_set_level, 200, 0}}, 0, 200},
        {"start_voice plays the sound last given", 4, {set_mono, start(0)}, 0x1, 127},
        {"each voice of its own", 4, {set_mono, start(0), start(2), start(3, 255)}, 0xD, 127},
        {"a voice the options do not give", 2, {set_mono, start(2)}, 0, 127},
        {"no sound given", 4, {start(0)}, 0, 127},
        {"a null sound", 4, {{k_fn_set_sound, none, 0}, start(0)}, 0, 127},
        {"a sound with nothing to play", 4, {{k_fn_set_sound, empty, 0}, start(0)}, 0, 127},
        {"starting an empty sound silences the voice", 4, {set_mono, start(0), {k_fn_set_sound, empty, 0}, start(0)}, 0, 127},
        {"stereo takes voices 0 and 1", 4, {{k_fn_set_sound, stereo, 0}, start(0)}, 0x3, 127},
        {"stereo started on another voice too", 4, {{k_fn_set_sound, stereo, 0}, start(2)}, 0x3, 127},
        {"stereo on a single voice", 1, {{k_fn_set_sound, stereo, 0}, start(0)}, 0x1, 127},
        {"stop_voice silences that voice", 4, {set_mono, start(0), start(1), {k_fn_stop_voice, 0, 0}}, 0x2, 127},
        {"stop_voice of a stereo half", 4, {{k_fn_set_sound, stereo, 0}, start(0), {k_fn_stop_voice, 1, 0}}, 0x1, 127},
        {"stop_all", 4, {set_mono, start(0), start(1), start(3), {k_fn_stop_all, 0, 0}}, 0, 127},
        {"enable_output 0 stops everything", 4, {set_mono, start(0), {k_fn_enable_output, 0, 0}}, 0, 127},
        {"nothing starts while output is off", 4, {set_mono, {k_fn_enable_output, 0, 0}, start(0)}, 0, 127},
        {"output on again", 4, {set_mono, {k_fn_enable_output, 0, 0}, {k_fn_enable_output, 1, 0}, start(0)}, 0x1, 127},
        {"set_repeat of a silent voice", 4, {set_mono, {k_fn_set_repeat, 0, 255}}, 0, 127},
        {"voice_control leaves voices sounding", 4, {set_mono, start(0), {k_fn_voice_control, 0, 64}}, 0x1, 127},
        {"other functions are ignored", 4, {set_mono, start(0), {0x05, 0, 0}, {0x0E, 0, 0}, {0x00, 0, 0}}, 0x1, 127},
    };
    for (const Case& c : cases) {
        // A new machine for each case, so no voice, level or output switch carries over from the
        // case before.
        FunctionMachine b(options_with([&](UnitOptions& o) { o.voices = c.voices; }));
        for (const Call& call : c.calls) b.run(call);
        EXPECT_EQ(b.status().playing(), c.playing) << c.name;
        EXPECT_EQ(b.status().level(), c.level) << c.name;
        // 64 frames are far fewer than the 22050 the mono sound lasts, so no voice runs out here:
        // a changed mask would mean that mixing and the calls differ on what sounds.
        b.render(64);  // the mixer agrees
        EXPECT_EQ(b.status().playing(), c.playing) << c.name;
    }
}

// The length expected is 4000 * 44100 / rate: 22050 frames at 8000 Hz, 11025 at 16000 Hz. The
// cases share one machine, which works because each sound is played to its end before the next
// case.
TEST(Functions, SetTimerKeepsValueAndTakesTheRateWrittenBeforeIt) {
    FunctionMachine b;
    struct Case {
        uint16_t rate;
        int timer;
        int frames;  // output frames the 4000-frame sound lasts
    } cases[] = {
        {8000, 45, 22050},
        {16000, 32, 11025},
        {44100, 9, 4000},
        {0, 228, 176400},  // no rate written: the value gives 1000 Hz
    };
    for (const auto& c : cases) {
        b.status().set_rate(c.rate);
        b.call(k_fn_set_timer, uint8_t(c.timer));
        EXPECT_EQ(b.status().timer_value(), c.timer);
        EXPECT_EQ(b.status().rate(), c.rate);  // the unit does not write the rate
        driver_set_sound(b.machine, k_sound_at);
        b.call(k_fn_start_voice, 0, 1);
        // The bound lies above the longest case, 176400 frames.
        int frames = b.frames_until_silent(200000);
        EXPECT_NEAR(frames, c.frames, 2) << c.rate;
    }
}

TEST(Functions, TimerIsSetForTheSoundsStartedNext) {
    FunctionMachine b;
    driver_set_sound(b.machine, k_sound_at);
    b.call(k_fn_start_voice, 0, 1);  // at 8000 Hz
    b.status().set_rate(16000);
    b.call(k_fn_set_timer, 32);
    b.call(k_fn_start_voice, 1, 1);
    // Voice 1 lasts 4000 * 44100 / 16000 = 11025 frames; the 4 more allow for rounding at its end.
    b.render(11025 + 4);
    EXPECT_EQ(b.status().playing(), 0x1);  // the faster one has ended, the first plays on
    EXPECT_NEAR(b.frames_until_silent(30000), 22050 - 11025 - 4, 2);
}

}  // namespace
