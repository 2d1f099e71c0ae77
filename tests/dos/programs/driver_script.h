#pragma once
// A client of the resident driver, the same on both machines: the DOS
// tests run it in DOSBox over QUAVOX.COM (DRVCHECK.EXE) and on the
// emulated PC over the emulated unit, and compare what it prints: the six
// values and the status block, after each of a script of driver calls.
// "DRVCHECK TIME FRAMES RATE REPEAT" instead plays a sound and says how
// many BIOS timer ticks passed until `playing` fell (the real PC only).
#include "driver/driver.h"
#include "machine/machine.h"

namespace driver_script {

inline void show_status(machine::Machine& m, const char* after, const driver::DriverInfo& info) {
    driver::DriverStatus s(m, info.status);
    machine::console_print(m, "%s: playing %u level %u engaged %u rate %u timer %u factor %u\n", after,
                           unsigned(s.playing()), unsigned(s.level()), unsigned(s.engaged()), unsigned(s.rate()),
                           unsigned(s.timer_value()), unsigned(s.rate_factor()));
}

// A sound block in the program's static room: the header, then silence.
// Its frames may run past the room; the driver reads whatever lies there.
inline machine::FarPtr place_sound(machine::Machine& m, int32_t frames, uint16_t rate_hz, uint8_t flags) {
    constexpr uint16_t k_room = 256;
    machine::FarPtr block = machine::program_static(m, k_room);
    driver::SoundHeader h;
    h.kind = driver::k_sound_kind;
    h.flags = flags;
    h.rate = rate_hz;
    h.frames = frames;
    h.length = frames * ((flags & driver::k_flag_stereo) ? 2 : 1) * ((flags & driver::k_flag_16bit) ? 2 : 1);
    h.data = machine::far_add(block, driver::k_sound_header_bytes);
    driver::write_sound_header(m, block, h);
    machine::far_fill(m, h.data, 128, k_room - driver::k_sound_header_bytes);
    return block;
}

inline void call(machine::Machine& m, const driver::DriverInfo& info, const char* name, int function, uint8_t al,
                 uint8_t bl = 0) {
    driver::driver_call(m, function, al, bl, 0);
    show_status(m, name, info);
}

// Every function, each rule the status block shows. The sounds are long
// enough (seconds) that none ends on its own while the script runs.
inline int run_calls(machine::Machine& m) {
    driver::DriverInfo info;
    if (!driver::find_driver(m, info)) {
        machine::console_write(m, "no driver\n");
        return 1;
    }
    machine::console_print(m, "values %d %d %d %d %d %d\n", info.values[0], info.values[1], info.values[2],
                           info.values[3], info.values[4], info.values[5]);
    show_status(m, "load", info);
    driver::DriverStatus status(m, info.status);
    call(m, info, "set_level 20", 0x01, 20);
    status.set_rate(11025);
    call(m, info, "set_timer 45", 0x04, 45);
    driver::driver_set_sound(m, place_sound(m, 60000, 11025, 0));
    call(m, info, "start_voice 0 255", 0x08, 0, 255);
    call(m, info, "set_repeat 0 1", 0x10, 0, 1);
    call(m, info, "voice_control 0 64", 0x0D, 0, 64);
    call(m, info, "stop_voice 0", 0x09, 0);
    driver::driver_set_sound(m, place_sound(m, 30000, 11025, driver::k_flag_stereo));
    call(m, info, "start_voice 0 1 (stereo)", 0x08, 0, 1);
    call(m, info, "stop_voice 1", 0x09, 1);
    call(m, info, "stop_voice 0", 0x09, 0);
    call(m, info, "enable_output 0", 0x02, 0);
    call(m, info, "start_voice 0 1 (output off)", 0x08, 0, 1);
    call(m, info, "enable_output 1", 0x02, 1);
    call(m, info, "start_voice 2 1", 0x08, 2, 1);
    call(m, info, "stop_all", 0x03, 0);
    status.set_rate(0);
    call(m, info, "set_timer 100 (no rate)", 0x04, 100);
    call(m, info, "call 7F", 0x7F, 1, 2);
    call(m, info, "set_level 200", 0x01, 200);
    return 0;
}

// BIOS ticks since midnight, the low word (40:006C).
inline uint16_t ticks(machine::Machine& m) { return machine::far_read16(m, machine::FarPtr{0x0040, 0x006C}); }

inline int run_time(machine::Machine& m, long frames, long rate_hz, long repeat) {
    driver::DriverInfo info;
    if (!driver::find_driver(m, info)) return 1;
    driver::DriverStatus status(m, info.status);
    driver::driver_call(m, 0x02, 1, 0, 0);  // output on, as listen starts
    status.set_rate(uint16_t(rate_hz));
    driver::driver_call(m, 0x04, 45, 0, 0);
    driver::driver_set_sound(m, place_sound(m, int32_t(frames), uint16_t(rate_hz), 0));
    uint16_t start = ticks(m);
    while (ticks(m) == start) {
    }
    start = ticks(m);
    driver::driver_call(m, 0x08, 0, uint8_t(repeat), 0);
    constexpr uint16_t k_give_up_ticks = 18 * 20;
    uint16_t waited = 0;
    while (status.playing() != 0 && waited < k_give_up_ticks) waited = uint16_t(ticks(m) - start);
    machine::console_print(m, "ticks %u playing %u\n", unsigned(waited), unsigned(status.playing()));
    return 0;
}

}  // namespace driver_script
