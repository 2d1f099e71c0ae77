/*
 * Checks what a client program meets once the unit is installed: the signature and values found
 * through the driver vector, the status block as the options set it, and a sound already marked as
 * playing. It also follows the unit's lifetime, from staying in memory while programs come and go
 * to giving up its block and handler when destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "unit_machine.h"

namespace {

using namespace driver;

using soundunit::UnitOptions;
using unit_test::options_with;
using unit_test::UnitMachine;

TEST(Install, ClientFindsSignatureValuesAndStatusBehindVector65) {
    struct Case {
        UnitOptions options;
        // The first four follow the options in the order port, irq, voices and pitch as 1 or 0;
        // asking for 9 voices gives 4.
        int16_t values[6];
    } cases[] = {
        {{}, {1, 7, 4, 1, 0x65, 127}},
        {options_with([](UnitOptions& o) { o.port = 3; o.irq = 5; o.voices = 1; o.pitch = false; }),
         {3, 5, 1, 0, 0x65, 127}},
        // voices beyond the unit's four
        {options_with([](UnitOptions& o) { o.port = 2; o.voices = 9; }), {2, 7, 4, 1, 0x65, 127}},
    };
    for (const Case& c : cases) {
        UnitMachine b(c.options);
        machine::FarPtr entry = b.unit->entry_point();
        EXPECT_TRUE(machine::same_address(b.machine.memory().read_far(k_driver_vector_address), entry));
        DriverInfo info;
        // The checks below read info, so a failed search ends the test here.
        ASSERT_EQ(find_driver(b.machine, info), 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(info.values[i], c.values[i]) << "value " << i;
        EXPECT_TRUE(machine::same_address(info.status, machine::far_add(entry, 30)));
        // One byte more than the 16 read, left zero to end the string. The signature begins at
        // offset 2, just past the two bytes of the short jump.
        char signature[17] = {};
        b.machine.memory().read_block(machine::linear(entry) + 2, signature, 16);
        EXPECT_STREQ(signature, "QUAVOX VER 1.100");
        // A short jump over the data, as a resident entry starts.
        EXPECT_EQ(b.machine.memory().read8(entry), 0xEB);
    }
}

// A rate factor of 2 shows in the timer value and not in the rate: the rate stays 8000 while the
// timer is 32, the value the function tests pair with 16000 Hz. A factor of 0 leaves the timer at
// 45, as a factor of 1 does.
TEST(Install, StatusBlockAtLoadFollowsTheOptions) {
    struct Case {
        const char* name;
        UnitOptions options;
        int playing, level, engaged, rate, timer, factor;
    } cases[] = {
        {"defaults", {}, 0, 127, 0, 8000, 45, 1},
        {"level", options_with([](UnitOptions& o) { o.level = 20; }), 0, 20, 0, 8000, 45, 1},
        {"engaged", options_with([](UnitOptions& o) { o.engaged = true; }), 0, 127, 1, 8000, 45, 1},
        {"playing", options_with([](UnitOptions& o) { o.playing = true; }), 1, 127, 0, 8000, 45, 1},
        {"factor 2", options_with([](UnitOptions& o) { o.rate_factor = 2; }), 0, 127, 0, 8000, 32, 2},
        {"factor 0 is kept for clients to see", options_with([](UnitOptions& o) { o.rate_factor = 0; }), 0, 127, 0, 8000, 45, 0},
    };
    for (const Case& c : cases) {
        UnitMachine b(c.options);
        DriverStatus s = b.status();
        EXPECT_EQ(s.playing(), c.playing) << c.name;
        EXPECT_EQ(s.level(), c.level) << c.name;
        EXPECT_EQ(s.engaged(), c.engaged) << c.name;
        EXPECT_EQ(s.rate(), c.rate) << c.name;
        EXPECT_EQ(s.timer_value(), c.timer) << c.name;
        EXPECT_EQ(s.rate_factor(), c.factor) << c.name;
    }
}

// With playing set at load there are no samples behind the voice, so it renders zeros and does not
// run out by itself: 4410 frames, a tenth of a second, leave it playing.
TEST(Install, SoundFoundPlayingAtLoadIsSilentAndLastsUntilStopped) {
    struct Case {
        int function, al, bl;
        bool ends_at_once;
    } cases[] = {
        {k_fn_stop_all, 0, 0, true},
        {k_fn_stop_voice, 0, 0, true},
        {k_fn_enable_output, 0, 0, true},
        {k_fn_set_repeat, 0, 1, false},  // its pass ends with the next block
    };
    for (const Case& c : cases) {
        UnitMachine b(options_with([](UnitOptions& o) { o.playing = true; }));
        std::vector<int16_t> out = b.render(4410);
        for (int16_t s : out) ASSERT_EQ(s, 0);
        EXPECT_NE(b.status().playing(), 0);
        b.call(c.function, uint8_t(c.al), uint8_t(c.bl));
        // Compares two truth values, so the set_repeat case also requires that the voice still
        // plays right after the call.
        EXPECT_EQ(b.status().playing() == 0, c.ends_at_once) << c.function;
        // One frame is enough to end the pass that set_repeat made the last.
        b.render(1);
        EXPECT_EQ(b.status().playing(), 0) << c.function;
    }
}

// Runs as a program of its own, and its exit code tells whether it found the driver. Level 43
// differs from the 127 at load, so finding it later proves the call reached the unit.
int find_and_set_level(machine::Machine& m, int, char**) {
    DriverInfo info;
    if (!find_driver(m, info)) return 1;
    driver_call(m, k_fn_set_level, 43, 0, 0);
    return 0;
}

TEST(Install, UnitStaysResidentAcrossProgramsAndLeavesWhenDestroyed) {
    UnitMachine b;
    // Kept by value, since the checks after the reset need the address when the unit is gone.
    machine::FarPtr entry = b.unit->entry_point();
    EXPECT_GT(b.machine.blocks().block_paragraphs(entry.seg), 0u);
    EXPECT_EQ(pc::run_program(b.machine, find_and_set_level, {}), 0);
    EXPECT_EQ(pc::run_program(b.machine, find_and_set_level, {}), 0);  // DOS took back the program's blocks, not the unit's
    EXPECT_EQ(b.status().level(), 43);
    b.unit.reset();
    // No paragraphs at the entry's segment means the block was given back; before the reset the
    // same query gave more than 0.
    EXPECT_EQ(b.machine.blocks().block_paragraphs(entry.seg), 0u);
    EXPECT_FALSE(b.machine.interrupts().has_handler(entry));
    DriverInfo info;
    EXPECT_EQ(find_driver(b.machine, info), 0);
    b.machine.memory().write_far(k_driver_vector_address, entry);  // a stale vector finds nothing either
    EXPECT_EQ(find_driver(b.machine, info), 0);
}

}  // namespace
