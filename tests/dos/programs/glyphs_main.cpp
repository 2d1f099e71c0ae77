// GLYPHS: the calibration screen from which the web tests learn how the
// emulator draws text. Rows 1-4: the 256 characters, 64 to a row, white on
// black; row 6: a full block in each of the 16 colours; row 7: a blank on
// each of the 8 backgrounds. The cursor waits in the last cell, which holds
// nothing, until a key ends the program. web/lib/screen.mjs reads the same
// lay-out.
#include "realpc/real_machine.h"

namespace {

void put_cell(machine::Machine& m, int row, int col, int character, int attribute) {
    uint16_t at = uint16_t(((row - 1) * machine::k_screen_cols + (col - 1)) * 2);
    machine::far_write8(m, machine::FarPtr{0xB800, at}, uint8_t(character));
    machine::far_write8(m, machine::FarPtr{0xB800, uint16_t(at + 1)}, uint8_t(attribute));
}

}  // namespace

extern "C" int dosrt_program_main(int, char**) {
    machine::Machine& m = realpc::machine();
    machine::screen_set_video_mode(m, 3);
    for (int c = 0; c < 256; ++c) put_cell(m, 1 + c / 64, 1 + c % 64, c, 0x0F);
    for (int colour = 0; colour < 16; ++colour) put_cell(m, 6, 1 + colour, 219, colour);
    for (int colour = 0; colour < 8; ++colour) put_cell(m, 7, 1 + colour, ' ', colour << 4);
    machine::screen_goto_xy(m, machine::k_screen_cols, machine::k_screen_rows);
    machine::console_read_key(m);
    return 0;
}
