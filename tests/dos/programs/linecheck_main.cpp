// LINECK N FILE: types line N of the line script into the BIOS keyboard
// buffer, reads it with DOS's line input, and writes the text screen
// (key_script's kept screen) and the bytes received to FILE.
#include "key_script.h"
#include "line_script.h"
#include "realpc/real_machine.h"

namespace {

// The BIOS keyboard buffer: head and tail offsets at 40:1Ah and 40:1Ch,
// its bounds at 40:80h and 40:82h; a key is its character and scan code.
bool type_into_bios(machine::Machine& m, const char* keys) {
    const machine::FarPtr head{0x40, 0x1A};
    const machine::FarPtr tail{0x40, 0x1C};
    uint16_t start = machine::far_read16(m, machine::FarPtr{0x40, 0x80});
    uint16_t end = machine::far_read16(m, machine::FarPtr{0x40, 0x82});
    bool all = true;
    machine::disable_interrupts(m);
    for (const char* p = keys; *p; ++p) {
        uint16_t at = machine::far_read16(m, tail);
        uint16_t next = uint16_t(at + 2 == end ? start : at + 2);
        if (next == machine::far_read16(m, head)) {
            all = false;
            break;
        }
        machine::far_write16(m, machine::FarPtr{0x40, at}, uint8_t(*p));
        machine::far_write16(m, tail, next);
    }
    machine::enable_interrupts(m);
    return all;
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc < 3) return 2;
    int n = argv[1][0] - '0';  // one digit
    if (argv[1][1] != 0 || n < 0 || n >= k_typed_line_count) return 2;
    if (!type_into_bios(m, k_typed_lines[n].keys)) return 1;
    static char line[256];
    typed_line_script(m, line, sizeof line);
    static char screen[key_script::k_screen_bytes];
    key_script::read_text_screen(m, screen);
    int file = machine::dos_create(m, argv[2], 0);
    if (file < 0) return 1;
    long length = 0;
    while (line[length]) ++length;
    bool written = machine::dos_write(m, file, screen, sizeof screen) == long(sizeof screen) &&
                   machine::dos_write(m, file, line, length) == length;
    machine::dos_close(m, file);
    return written ? 0 : 1;
}
