// DOS console input and output through interrupt 21h. DOS itself raises
// interrupt 23h when it sees Ctrl-C during these calls.
#include "clib/machine_parts.h"
#include "realpc/real_machine.h"

namespace machine {

namespace {

int console_call(uint16_t ax, uint16_t dx = 0) {
    dosrt::IntRegs r;
    r.ax = ax;
    r.dx = dx;
    dosrt_int21(&r);
    return r.ax & 0xFF;
}

}  // namespace

int console_read_key(Machine&) { return console_call(0x0800); }
int console_read_key_echo(Machine&) { return console_call(0x0100); }
int console_key_waiting(Machine&) { return console_call(0x0B00) == 0xFF ? 1 : 0; }

// 0Ah: DOS's own line editing. Its buffer holds at most 254 characters
// before the CR; what is typed beyond the room is refused until CR.
void console_read_line(Machine&, char* buffer, int bytes) {
    if (bytes <= 0) return;
    unsigned char line[2 + 256];
    int room = bytes > 255 ? 255 : bytes;
    line[0] = uint8_t(room);
    line[1] = 0;
    dosrt::IntRegs r;
    r.ax = 0x0A00;
    r.dx = realpc::near_offset(line);
    dosrt_int21(&r);
    int n = line[1];
    if (n > bytes - 1) n = bytes - 1;
    for (int i = 0; i < n; ++i) buffer[i] = char(line[2 + i]);
    buffer[n] = 0;
}

void console_write_char(Machine&, char c) { console_call(0x0200, uint8_t(c)); }

}  // namespace machine

namespace clib {

// Standard output is handle 1: redirected, the bytes go to its file.
void write_standard_output(machine::Machine& machine, const char* bytes, int count) {
    dosrt::IntRegs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = uint16_t(count);
    r.dx = realpc::near_offset(bytes);
    realpc::dos_call(machine, r);
}

}  // namespace clib
