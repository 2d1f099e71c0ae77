#pragma once
#include <cstdint>

#include "machine/far_ptr.h"
#include "machine/machine.h"

namespace driver {

// The client side of the resident sound driver behind interrupt 65h, shared
// by listen and volume.

constexpr int k_driver_interrupt = 0x65;
constexpr uint32_t k_driver_vector_address = 0x65 * 4;  // linear 0x194
constexpr const char* k_driver_signature = "QUAVOX VER 1.100";
constexpr const char* k_driver_not_loaded_message = "\nQUAVOX.SYS or QUAVOX.COM is not loaded\n";

// Interrupt 65h functions (AH).
constexpr int k_fn_set_level = 0x01;
constexpr int k_fn_enable_output = 0x02;
constexpr int k_fn_stop_all = 0x03;
constexpr int k_fn_set_timer = 0x04;
constexpr int k_fn_start_voice = 0x08;
constexpr int k_fn_stop_voice = 0x09;
constexpr int k_fn_voice_control = 0x0D;
constexpr int k_fn_set_sound = 0x0F;
constexpr int k_fn_set_repeat = 0x10;

constexpr int k_repeat_once = 1;
constexpr int k_repeat_looped = 255;

// The sample rates the client sets the driver's timer for; a sound of
// another rate plays at whatever rate was set before.
constexpr uint16_t k_lowest_timer_rate_hz = 1000;
constexpr uint16_t k_highest_timer_rate_hz = 44100;

// The driver's entry point E, as the vector holds it: the signature at E + 2,
// six values at E + 18 (a word each), the status block at E + 30.
constexpr uint16_t k_entry_signature = 2;
constexpr int k_signature_bytes = 16;
constexpr uint16_t k_entry_values = 18;
constexpr int k_driver_values = 6;
constexpr uint16_t k_entry_status = 30;

struct DriverInfo {
    int16_t values[k_driver_values] = {};
    machine::FarPtr status;  // the DriverStatus block, in the driver's memory
};

// The driver's status block, read and written in place at these offsets.
constexpr uint16_t k_status_playing = 4;
constexpr uint16_t k_status_level = 5;
constexpr uint16_t k_status_engaged = 6;
constexpr uint16_t k_status_rate = 8;
constexpr uint16_t k_status_timer_value = 14;
constexpr uint16_t k_status_rate_factor = 15;

class DriverStatus {
public:
    DriverStatus(machine::Machine& machine, machine::FarPtr block) : machine_(machine), block_(block) {}
    uint8_t playing() const { return machine::far_read8(machine_, at(k_status_playing)); }
    uint8_t level() const { return machine::far_read8(machine_, at(k_status_level)); }
    uint8_t engaged() const { return machine::far_read8(machine_, at(k_status_engaged)); }
    uint16_t rate() const { return machine::far_read16(machine_, at(k_status_rate)); }
    void set_rate(uint16_t rate_hz) { machine::far_write16(machine_, at(k_status_rate), rate_hz); }
    uint8_t timer_value() const { return machine::far_read8(machine_, at(k_status_timer_value)); }
    uint8_t rate_factor() const { return machine::far_read8(machine_, at(k_status_rate_factor)); }

private:
    machine::FarPtr at(uint16_t offset) const { return machine::far_add(block_, offset); }
    machine::Machine& machine_;
    machine::FarPtr block_;
};

// The 20-byte header of a sound block, little-endian at these offsets.
constexpr int k_sound_header_bytes = 20;
constexpr uint8_t k_sound_kind = 1;
constexpr uint8_t k_flag_stereo = 0x08;
constexpr uint8_t k_flag_16bit = 0x02;  // two bytes a sample, so half the frames of 8-bit data

struct SoundHeader {
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint16_t rate = 0;
    int32_t length = 0;
    machine::FarPtr data;
    uint32_t aux = 0;
    int32_t frames = 0;
};

SoundHeader sound_header_from_bytes(const uint8_t bytes[k_sound_header_bytes]);
void sound_header_to_bytes(const SoundHeader& header, uint8_t bytes[k_sound_header_bytes]);
SoundHeader read_sound_header(machine::Machine& machine, machine::FarPtr block);
void write_sound_header(machine::Machine& machine, machine::FarPtr block, const SoundHeader& header);

// User volume 0..15 to driver level. VolumeTable is the table's documented
// name, which is why it is not written as the other constants are.
constexpr int16_t VolumeTable[16] = {0, 3, 7, 11, 15, 20, 25, 30, 36, 43, 51, 60, 71, 84, 102, 127};

int find_driver(machine::Machine& machine, DriverInfo& info);
void driver_call(machine::Machine& machine, int function, uint8_t al, uint8_t bl, uint8_t bh);
void driver_set_sound(machine::Machine& machine, machine::FarPtr sound);
int level_to_volume(int level);

}  // namespace driver
