// DOS console input and output through interrupt 21h. DOS itself raises
// interrupt 23h when it sees Ctrl-C during these calls.
#include <stdio.h>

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

// Standard output is handle 1; in text mode each LF goes out as CR LF.
void write_stdout_bytes(Machine& machine, const char* bytes, uint16_t n) {
    dosrt::IntRegs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = n;
    r.dx = realpc::near_offset(bytes);
    realpc::dos_call(machine, r);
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

void console_write(Machine& machine, const char* text) {
    char out[128];
    uint16_t n = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (n + 2 > sizeof out) {
            write_stdout_bytes(machine, out, n);
            n = 0;
        }
        if (*p == '\n') out[n++] = '\r';
        out[n++] = *p;
    }
    if (n > 0) write_stdout_bytes(machine, out, n);
}

void console_print(Machine& machine, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    console_write(machine, text);
}

}  // namespace machine
