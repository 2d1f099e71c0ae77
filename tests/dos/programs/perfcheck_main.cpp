// PERFCK.EXE: how much of the PC the resident driver takes while it plays.
// "PERFCK FILE VOICES" counts the turns of a busy loop over one second
// with nothing playing, then with FILE looped on VOICES voices (loaded and
// started as LISTEN does), and prints both; tests/bench/dos_driver_cpu.sh
// runs it in DOSBox at a fixed speed.
#include <stdio.h>
#include <stdlib.h>

#include "driver/driver.h"
#include "listen/listen.h"
#include "realpc/real_machine.h"

namespace {

constexpr uint16_t k_measure_ticks = 18;  // about a second

uint16_t ticks(machine::Machine& m) { return machine::far_read16(m, machine::FarPtr{0x0040, 0x006C}); }

uint32_t turns(machine::Machine& m) {
    uint16_t start = ticks(m);
    while (ticks(m) == start) {
    }
    start = ticks(m);
    uint32_t n = 0;
    while (uint16_t(ticks(m) - start) < k_measure_ticks) ++n;
    return n;
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    driver::DriverInfo info;
    if (argc != 3 || !driver::find_driver(m, info)) {
        machine::console_write(m, "PERFCK FILE VOICES, over the driver\n");
        return 1;
    }
    listen::Listen l(m);
    l.driver_status = info.status;
    l.loop_count = driver::k_repeat_looped;
    machine::FarPtr image = listen::load_sound(l, argv[1]);
    if (machine::is_null(image)) return 1;
    uint32_t idle = turns(m);
    int voices = atoi(argv[2]);
    for (int v = 0; v < voices; ++v) listen::start_sound(l, v, image);
    uint32_t playing = turns(m);
    driver::driver_call(m, driver::k_fn_stop_all, 0, 0, 0);
    machine::console_print(m, "idle %lu playing %lu share %lu%%\n", (unsigned long)idle, (unsigned long)playing,
                           (unsigned long)(idle > playing ? (idle - playing) * 100 / idle : 0));
    return 0;
}
