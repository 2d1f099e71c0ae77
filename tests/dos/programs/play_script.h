#pragma once
// Plays a sound through the driver as LISTEN does, with what LISTEN never
// asks for around it, the same on both machines: the DOS tests run it in
// DOSBox over QUAVOX.COM (PLAYCK.EXE), capture what DOSBox's mixer played,
// and hold it against the emulated unit's WAV output of the same script.
//   PLAYCK FILE REPEAT PAN  a sound file through LISTEN's own loading and
//                           starting (PAN 0..127 on voice 0 first; -1: none)
// It waits until `playing` falls, then (on the real PC, ticks given) a
// while more, as DOSBox's end cuts the last half second of its sound.
#include <stdlib.h>

#include "driver/driver.h"
#include "listen/listen.h"
#include "machine/machine.h"

namespace play_script {

constexpr uint16_t k_give_up_ticks = 18 * 20;

// BIOS ticks since midnight, the low word (40:006C).
inline uint16_t ticks(machine::Machine& m) { return machine::far_read16(m, machine::FarPtr{0x0040, 0x006C}); }

inline void wait_ticks(machine::Machine& m, uint16_t n) {
    uint16_t start = ticks(m);
    while (uint16_t(ticks(m) - start) < n) {
    }
}

// Until `playing` falls; with ticks, at most k_give_up_ticks of them.
inline void wait_silent(machine::Machine& m, const driver::DriverStatus& status, bool with_ticks) {
    uint16_t start = ticks(m);
    while (status.playing() != 0) {
        if (with_ticks && uint16_t(ticks(m) - start) >= k_give_up_ticks) break;
    }
}

inline int play_file(machine::Machine& m, const driver::DriverInfo& info, const char* path, int repeat, int pan,
                     bool with_ticks) {
    listen::Listen l(m);
    l.driver_status = info.status;
    l.loop_count = int16_t(repeat);
    machine::FarPtr image = listen::load_sound(l, path);
    if (machine::is_null(image)) {
        machine::console_write(m, "cannot load\n");
        return 1;
    }
    driver::driver_call(m, driver::k_fn_enable_output, 1, 0, 0);
    if (pan >= 0) driver::driver_call(m, driver::k_fn_voice_control, 0, uint8_t(pan), 0);
    if (with_ticks) wait_ticks(m, 1);
    listen::start_sound(l, 0, image);
    wait_silent(m, l.status(), with_ticks);
    return 0;
}

// argv as PLAYCK's command line; `with_ticks`: the BIOS's tick counter
// runs (the real PC).
inline int run(machine::Machine& m, int argc, char** argv, bool with_ticks) {
    driver::DriverInfo info;
    if (!driver::find_driver(m, info)) {
        machine::console_write(m, "no driver\n");
        return 1;
    }
    int code = 1;
    if (argc == 4) code = play_file(m, info, argv[1], atoi(argv[2]), atoi(argv[3]), with_ticks);
    else machine::console_write(m, "PLAYCK FILE REPEAT PAN\n");
    constexpr uint16_t k_tail_ticks = 14;  // 0.77 s
    if (with_ticks) wait_ticks(m, k_tail_ticks);
    return code;
}

}  // namespace play_script
