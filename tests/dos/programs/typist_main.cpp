// A resident typist for the DOS tests: "TYPIST FILE" keeps FILE's bytes and
// stays resident over interrupt 21h, answering the console input functions
// from them, one key at a time, only when the running program asks for
// input, as a person at the keyboard would after reading the prompt.
// Redirected standard input cannot do this: a program that empties the
// keyboard buffer before each prompt (0Bh, then 08h while a key waits)
// would swallow the whole file at the first prompt.
//
// Like the host's terminal in its stream face: a line (0Ah) is taken up to
// its CR without echo, a key read with echo (01h) is echoed, the key-waiting
// test (0Bh) sees no key typed ahead. Every other function goes on to DOS.
#include <stdio.h>

#include "realpc/real_machine.h"

namespace {

constexpr int k_script_bytes = 4096;
struct Typist {
    char keys[k_script_bytes];
    int size = 0;
    int next = 0;
    machine::FarPtr dos;  // the vector before ours
};
Typist g_typist;

bool has_key() { return g_typist.next < g_typist.size; }
uint8_t next_key() { return uint8_t(g_typist.keys[g_typist.next++]); }

void pass_on(machine::Regs& r) { machine::call_handler(realpc::machine(), g_typist.dos, r); }

void echo(uint8_t key) {
    machine::Regs out;
    out.ax = 0x0200;
    out.dx = key;
    machine::call_handler(realpc::machine(), g_typist.dos, out);
}

// 0Ah: DS:DX holds the room (CR included), then the count, then the text.
void type_line(machine::Regs& r) {
    machine::Machine& m = realpc::machine();
    machine::FarPtr buffer{r.ds, r.dx};
    int room = machine::far_read8(m, buffer);
    int n = 0;
    while (has_key()) {
        uint8_t key = next_key();
        if (key == '\r') break;
        if (n + 1 < room) machine::far_write8(m, machine::far_add(buffer, uint16_t(2 + n++)), key);
    }
    machine::far_write8(m, machine::far_add(buffer, uint16_t(2 + n)), '\r');
    machine::far_write8(m, machine::far_add(buffer, 1), uint8_t(n));
}

bool answer(machine::Regs& r, uint8_t function) {
    switch (function) {
    case 0x01:
        if (!has_key()) return false;
        r.set_al(next_key());
        echo(r.al());
        return true;
    case 0x07:
    case 0x08:
        if (!has_key()) return false;
        r.set_al(next_key());
        return true;
    case 0x06:
        if (r.dl() != 0xFF) return false;
        if (has_key()) {
            r.set_al(next_key());
            r.flags = uint16_t(r.flags & ~0x0040);  // ZF clear: a key
        } else {
            r.set_al(0);
            r.flags = uint16_t(r.flags | 0x0040);
        }
        return true;
    case 0x0A:
        if (!has_key()) return false;
        type_line(r);
        return true;
    case 0x0B:
        r.set_al(0);
        return true;
    default:
        return false;
    }
}

void on_dos_call(void*, machine::Regs& r) {
    uint8_t function = r.ah();
    if (function == 0x0C) function = r.al();  // flush (there is nothing typed ahead), then that function
    if (!answer(r, function)) pass_on(r);
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc < 2) {
        machine::console_write(m, "usage: typist FILE\n");
        return 2;
    }
    int file = machine::dos_open(m, argv[1], machine::k_open_read);
    if (file < 0) {
        machine::console_print(m, "typist: cannot open %s\n", argv[1]);
        return 2;
    }
    long n = machine::dos_read(m, file, g_typist.keys, k_script_bytes);
    machine::dos_close(m, file);
    g_typist.size = n > 0 ? int(n) : 0;
    g_typist.dos = machine::get_vector(m, 0x21);
    machine::FarPtr ours = machine::add_handler(m, on_dos_call, nullptr);
    machine::disable_interrupts(m);
    machine::set_vector(m, 0x21, ours);
    machine::enable_interrupts(m);
    // 31h keeps the code and the data segment resident.
    dosrt::IntRegs r;
    r.ax = 0x3100;
    r.dx = uint16_t(dosrt::data_segment() + 0x1000 - dosrt_psp_segment);
    dosrt_int21(&r);
    return 1;
}
