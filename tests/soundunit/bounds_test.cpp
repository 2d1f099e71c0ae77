#include <gtest/gtest.h>

#include <vector>

#include "unit_machine.h"

namespace {

using namespace driver;

using unit_test::k_sound_at;
using unit_test::UnitMachine;

// Sounds at 44100 Hz, one output frame per source frame, so the frames heard
// are the frames the unit read.
struct Case {
    const char* name;
    uint8_t flags;
    machine::FarPtr data;
    int32_t length, frames;
    int heard;
};

TEST(Bounds, OnlyWhatLiesInsideTheAddressSpaceIsPlayed) {
    const Case cases[] = {
        {"data 16 bytes below 1 MiB, length beyond", 0, {0xF000, 0xFFF0}, 1000, 1000, 16},
        {"huge length and frames", 0, {0xFFFF, 0x0000}, 0x7FFFFFFF, 0x7FFFFFFF, 16},
        {"data just at 1 MiB", 0, {0xFFFF, 0x0010}, 1000, 1000, 0},
        {"data past 1 MiB", 0, {0xFFFF, 0xFFFF}, 0x7FFFFFFF, 0x7FFFFFFF, 0},
        {"16-bit stereo: whole frames only", k_flag_stereo | k_flag_16bit, {0xF000, 0xFFF2}, 1000, 1000, 3},
        {"frames bound first", 0, {0xF000, 0xFFF0}, 1000, 5, 5},
        {"length bound first", k_flag_16bit, {0xF000, 0xFFF0}, 7, 1000, 3},
        {"negative length", 0, {0xF000, 0xFFF0}, -1, 1000, 0},
        {"negative frames", 0, {0xF000, 0xFFF0}, 1000, -5, 0},
    };
    for (const Case& c : cases) {
        UnitMachine b;
        // Loud bytes at the top of memory, and in the vector table that a
        // read wrapping past 1 MiB would reach.
        b.machine.memory().fill(0xFFF00, 0xF0, 0x100);
        SoundHeader h;
        h.kind = 1;
        h.flags = c.flags;
        h.rate = 44100;
        h.length = c.length;
        h.frames = c.frames;
        h.data = c.data;
        write_sound_header(b.machine, k_sound_at, h);
        b.status().set_rate(44100);
        b.call(k_fn_set_timer, 9);
        driver_set_sound(b.machine, k_sound_at);
        b.call(k_fn_start_voice, 0, 1);
        std::vector<int16_t> out;
        int frames = b.frames_until_silent(100000, &out);
        EXPECT_EQ(frames, c.heard) << c.name;
        for (size_t i = 0; i < out.size(); i += 2) EXPECT_NE(out[i], 0) << c.name << " frame " << i / 2;
        EXPECT_EQ(b.render(8), std::vector<int16_t>(16, 0)) << c.name;
    }
}

}  // namespace
