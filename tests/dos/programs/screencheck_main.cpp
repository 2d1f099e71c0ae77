// SCREENCK FILE: draws the screen script, then writes video memory (4000
// bytes) and the cursor's row and column (from the BIOS data area) to FILE.
#include "realpc/real_machine.h"
#include "screen_script.h"

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc < 2) return 2;
    draw_screen_script(m);
    static char cells[4002];
    machine::far_read_block(m, machine::FarPtr{0xB800, 0}, cells, 4000);
    // 40:50h: page 0's cursor, column then row, from 0.
    cells[4000] = char(machine::far_read8(m, machine::FarPtr{0x40, 0x51}) + 1);
    cells[4001] = char(machine::far_read8(m, machine::FarPtr{0x40, 0x50}) + 1);
    int file = machine::dos_create(m, argv[1], 0);
    if (file < 0) return 1;
    long written = machine::dos_write(m, file, cells, sizeof cells);
    machine::dos_close(m, file);
    return written == long(sizeof cells) ? 0 : 1;
}
