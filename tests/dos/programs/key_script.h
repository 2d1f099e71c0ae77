#pragma once
// A key script for a full-screen program, read the same way by the DOS
// typist (TYPIST /P) and by the emulated PC's scripted front end in the
// DOS tests: its bytes are keys as DOS console input gives them (an
// extended key is 0, then its scan code), and k_script_mark followed by
// one of the marks below says what to do at the program's next console
// input call instead of giving it a key.
#include <stdint.h>

#include "machine/machine.h"

namespace key_script {

constexpr uint8_t k_script_mark = 0xFF;
constexpr uint8_t k_mark_screen = 'S';     // keep the screen as it is now
constexpr uint8_t k_mark_sound_end = 'E';  // no key until the sound that plays has ended
// Then a byte n: no key until n timer ticks (of 18.2 a second) have passed.
// The typist counts whole ticks from the one it is in, so on DOS the wait
// is between n - 1 and n ticks.
constexpr uint8_t k_mark_wait = 'W';
// k_script_mark twice: the key FFh itself.

// A kept screen: video memory at B800:0000, then the cursor's row and
// column (from 1) and the video mode.
constexpr int k_screen_cell_bytes = 4000;
constexpr int k_screen_bytes = k_screen_cell_bytes + 3;

// A DOS program's kept screen, read from video memory and the BIOS data
// area (40:50h holds the cursor's column then row from 0, 40:49h the mode).
inline void read_text_screen(machine::Machine& m, char* screen) {
    machine::far_read_block(m, machine::FarPtr{0xB800, 0}, screen, k_screen_cell_bytes);
    screen[k_screen_cell_bytes] = char(machine::far_read8(m, machine::FarPtr{0x40, 0x51}) + 1);
    screen[k_screen_cell_bytes + 1] = char(machine::far_read8(m, machine::FarPtr{0x40, 0x50}) + 1);
    screen[k_screen_cell_bytes + 2] = char(machine::far_read8(m, machine::FarPtr{0x40, 0x49}));
}

// A timer tick: the PIT's 65536 counts at 1193182 Hz.
constexpr double k_tick_seconds = 65536.0 / 1193182.0;

// How long a sound may take to end before the script goes on regardless.
constexpr int k_sound_end_most_seconds = 60;

}  // namespace key_script
