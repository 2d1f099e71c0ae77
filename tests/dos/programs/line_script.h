#pragma once
// Lines typed to DOS's line input (0Ah), the same on both machines: the DOS
// tests type each in DOSBox (LINECK.EXE puts the keys in the BIOS keyboard
// buffer, so that DOS's own line editing takes them) and on the emulated
// PC, and compare the bytes the program received and the screen, echo
// included, that the typing left. DOSBox echoes a control character as its
// glyph where DOS shows ^ and its letter (as the emulated PC does): for
// those lines the echo's row is left out of the comparison.
#include "machine/machine.h"

struct TypedLine {
    const char* name;
    const char* keys;      // as typed, Enter last; at most 15, what the BIOS buffer holds
    const char* received;  // what the program gets
    bool dosbox_echo_differs;  // a control character other than Tab is echoed
};

inline constexpr TypedLine k_typed_lines[] = {
    {"tab_and_control_keys", "a\tb\x01" "c\x07" "d\r", "a\tb\x01" "c\x07" "d", true},
    {"control_keys_then_a_tab_stop", "\x01\x07" "xyz\t!\r", "\x01\x07" "xyz\t!", true},
    {"backspace_over_a_control_key", "a\x01\x08" "b\r", "ab", true},
    {"backspace_over_a_tab", "ab\t\x08" "c\r", "abc", false},
    {"tabs_to_their_stops", "a\tbc\tdefghij\tk\r", "a\tbc\tdefghij\tk", false},
    {"ctrl_z_is_no_end_here", "a\x1a" "b\x1e\r", "a\x1a" "b\x1e", true},
};
inline constexpr int k_typed_line_count = int(sizeof k_typed_lines / sizeof k_typed_lines[0]);

// A prompt and the line read; a mark where its end left the cursor; then
// on a row of its own what came, a byte at a time in hex.
inline void typed_line_script(machine::Machine& m, char* line, int bytes) {
    machine::screen_set_video_mode(m, 3);
    machine::screen_write(m, "Line: ");
    machine::console_read_line(m, line, bytes);
    machine::screen_write(m, "#");
    machine::screen_goto_xy(m, 1, 5);
    machine::screen_write(m, "Got:");
    for (const char* p = line; *p; ++p) {
        const char* digits = "0123456789ABCDEF";
        char hex[4] = {' ', digits[uint8_t(*p) >> 4], digits[uint8_t(*p) & 15], 0};
        machine::screen_write(m, hex);
    }
}
