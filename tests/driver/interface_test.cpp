// The driver's interface is written twice on purpose: once for its clients
// (driver/driver.h) and once for the unit that answers them
// (soundunit/core/layout.h), as two programs on a PC would each carry it. Here
// every number the two share is checked against the other side.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/driver.h"
#include "pc/machine.h"
#include "support/test_machine.h"
#include "soundunit/core/layout.h"
#include "soundunit/sound_unit.h"
#include "soundunit/core/timer.h"

namespace {

using namespace driver;

struct SharedNumber {
    const char* name;
    long client;
    long unit;
};

TEST(DriverInterface, BothSidesShareEveryNumber) {
    namespace su = soundunit;
    const SharedNumber numbers[] = {
        {"interrupt", k_driver_interrupt, su::k_unit_interrupt},
        {"vector address", k_driver_vector_address, su::k_unit_interrupt * 4},
        {"signature at", k_entry_signature, su::k_entry_signature},
        {"signature bytes", k_signature_bytes, su::k_signature_bytes},
        {"values at", k_entry_values, su::k_entry_values},
        {"status at", k_entry_status, su::k_entry_status},
        {"status: playing", k_status_playing, su::k_status_playing},
        {"status: level", k_status_level, su::k_status_level},
        {"status: engaged", k_status_engaged, su::k_status_engaged},
        {"status: rate", k_status_rate, su::k_status_rate},
        {"status: timer value", k_status_timer_value, su::k_status_timer_value},
        {"status: rate factor", k_status_rate_factor, su::k_status_rate_factor},
        {"set_level", k_fn_set_level, su::k_fn_set_level},
        {"enable_output", k_fn_enable_output, su::k_fn_enable_output},
        {"stop_all", k_fn_stop_all, su::k_fn_stop_all},
        {"set_timer", k_fn_set_timer, su::k_fn_set_timer},
        {"start_voice", k_fn_start_voice, su::k_fn_start_voice},
        {"stop_voice", k_fn_stop_voice, su::k_fn_stop_voice},
        {"voice_control", k_fn_voice_control, su::k_fn_voice_control},
        {"set_sound", k_fn_set_sound, su::k_fn_set_sound},
        {"set_repeat", k_fn_set_repeat, su::k_fn_set_repeat},
        {"repeat without end", k_repeat_looped, su::k_repeat_forever},
        {"flag: stereo", k_flag_stereo, su::k_flag_stereo},
        {"flag: 16-bit", k_flag_16bit, su::k_flag_16bit},
        {"highest level", VolumeTable[15], su::k_max_level},
        {"lowest timer rate", k_lowest_timer_rate_hz, su::k_min_timer_rate_hz},
        {"highest timer rate", k_highest_timer_rate_hz, su::k_max_timer_rate_hz},
    };
    for (const SharedNumber& n : numbers) EXPECT_EQ(n.client, n.unit) << n.name;
    EXPECT_EQ(std::string(k_driver_signature), su::k_unit_signature);
    EXPECT_EQ(std::string(k_driver_signature).size(), size_t(su::k_signature_bytes));
}

// The client's header bytes are found where the unit reads its fields.
TEST(DriverInterface, HeaderFieldsLieWhereTheUnitReadsThem) {
    SoundHeader h;
    h.flags = 0xA5;
    h.length = 0x11223344;
    h.data = machine::FarPtr{0x5566, 0x7788};
    h.frames = 0x0A0B0C0D;
    uint8_t b[k_sound_header_bytes];
    sound_header_to_bytes(h, b);
    auto at32 = [&b](uint16_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    EXPECT_EQ(b[soundunit::k_header_flags], 0xA5);
    EXPECT_EQ(at32(soundunit::k_header_length), 0x11223344u);
    EXPECT_EQ(at32(soundunit::k_header_data), 0x55667788u);  // offset word, then segment word
    EXPECT_EQ(at32(soundunit::k_header_frames), 0x0A0B0C0Du);
}

// A client finds the unit as the unit lays itself out, and reads the status
// block the unit keeps.
TEST(DriverInterface, ClientFindsTheUnitAndItsStatusBlock) {
    support::TestMachine test_pc;
    machine::Machine& machine = test_pc.machine;
    soundunit::UnitOptions options;
    options.level = 90;
    options.rate_factor = 3;
    options.holds_host_output = false;
    soundunit::SoundUnit unit(machine, options);
    DriverInfo info;
    ASSERT_EQ(find_driver(machine, info), 1);
    machine::FarPtr entry = machine::far_read_far(machine, machine::FarPtr{0, uint16_t(k_driver_vector_address)});
    EXPECT_EQ(machine::linear(info.status), machine::linear(entry) + soundunit::k_entry_status);
    DriverStatus status(machine, info.status);
    EXPECT_EQ(status.level(), 90);
    EXPECT_EQ(status.rate_factor(), 3);
    driver_call(machine, k_fn_set_level, 40, 0, 0);
    EXPECT_EQ(status.level(), 40);
}

}  // namespace
