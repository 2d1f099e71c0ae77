// A resident typist for the DOS tests: "TYPIST [/P] KEYS [SCREENS [WAITS]]" keeps
// KEYS' bytes and stays resident over interrupt 21h, answering the console
// input functions from them, one key at a time, only when the running
// program asks for input, as a person at the keyboard would after reading
// the prompt. Redirected standard input cannot do this: a program that
// empties the keyboard buffer before each prompt (0Bh, then 08h while a key
// waits) would swallow the whole file at the first prompt.
//
// Like the host's terminal in its stream face: a line (0Ah) is taken up to
// its CR without echo, a key read with echo (01h) is echoed, the key-waiting
// test (0Bh) sees no key typed ahead. With /P the script drives a
// full-screen program instead: the key-waiting test sees the script's next
// key, as a person's key would be seen by a program polling for it. The
// script's marks (key_script.h) keep the screen, appended to SCREENS, or
// hold the keys back until the sound that plays has ended (the ticks that
// took, a line each in WAITS) or for a number of timer ticks. Every other
// function goes on to DOS.
#include <stdio.h>

#include "driver/driver.h"
#include "key_script.h"
#include "realpc/real_machine.h"

namespace {

constexpr int k_script_bytes = 4096;
constexpr uint16_t k_zero_flag = 0x0040;
struct Typist {
    char keys[k_script_bytes];
    int size = 0;
    int next = 0;
    bool keys_at_polls = false;  // /P
    const char* screens = nullptr;
    const char* waits = nullptr;
    machine::FarPtr driver_status{};  // null: no driver was loaded before us
    uint32_t waiting_since = 0;       // the tick a wait for a sound's end began; 0: none
    machine::FarPtr dos;              // the vector before ours
};
Typist g_typist;

uint8_t script_byte(int at) { return uint8_t(g_typist.keys[at]); }
bool at_mark() {
    return g_typist.next + 1 < g_typist.size && script_byte(g_typist.next) == key_script::k_script_mark &&
           script_byte(g_typist.next + 1) != key_script::k_script_mark;
}

void pass_on(machine::Regs& r) { machine::call_handler(realpc::machine(), g_typist.dos, r); }

// A DOS call from inside the handler goes straight to DOS, not through us.
uint16_t dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    machine::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pass_on(r);
    return r.ax;
}

uint32_t bios_ticks() {
    machine::Machine& m = realpc::machine();
    return machine::far_read16(m, machine::FarPtr{0x40, 0x6C}) |
           (uint32_t(machine::far_read16(m, machine::FarPtr{0x40, 0x6E})) << 16);
}

void append_to(const char* path, const char* bytes, uint16_t count) {
    if (!path) return;
    machine::Regs open;
    open.ax = 0x3D01;
    open.dx = realpc::near_offset(path);
    pass_on(open);
    if (open.flags & dosrt::k_carry_flag) return;
    uint16_t handle = open.ax;
    dos(0x4202, handle);
    dos(0x4000, handle, count, realpc::near_offset(bytes));
    dos(0x3E00, handle);
}

// Appends the text screen to the screens file.
void keep_screen() {
    static char screen[key_script::k_screen_bytes];
    key_script::read_text_screen(realpc::machine(), screen);
    append_to(g_typist.screens, screen, key_script::k_screen_bytes);
}

// How long the sound took to end, in timer ticks, a line to the waits file.
void keep_wait(uint32_t since) {
    static char line[16];
    int n = snprintf(line, sizeof line, "%u\r\n", unsigned(since ? bios_ticks() - since : 0));
    append_to(g_typist.waits, line, uint16_t(n));
}

// Ticks since the wait at the script's place began, at its first call.
uint32_t ticks_waited() {
    uint32_t now = bios_ticks();
    if (g_typist.waiting_since == 0) g_typist.waiting_since = now == 0 ? 1 : now;
    return now - g_typist.waiting_since;
}

// True while a sound plays and the script waits for its end, within a bound.
bool waiting_for_sound() {
    machine::Machine& m = realpc::machine();
    if (machine::is_null(g_typist.driver_status) || !driver::DriverStatus(m, g_typist.driver_status).playing())
        return false;
    return ticks_waited() < uint32_t(key_script::k_sound_end_most_seconds * 182 / 10);
}

// A wait mark's tick count follows the mark; a script cut short there waits none.
uint8_t ticks_to_wait() { return g_typist.next + 2 < g_typist.size ? script_byte(g_typist.next + 2) : 0; }

// Runs the marks at the script's place; false while the keys are held back.
// The call that sees the sound ended gets no key either, so that the
// program has gone round its loop once more before what follows.
bool run_marks() {
    while (at_mark()) {
        uint8_t mark = script_byte(g_typist.next + 1);
        if (mark == key_script::k_mark_sound_end && waiting_for_sound()) return false;
        if (mark == key_script::k_mark_wait && ticks_waited() < ticks_to_wait()) return false;
        g_typist.next += mark == key_script::k_mark_wait ? 3 : 2;
        uint32_t since = g_typist.waiting_since;
        g_typist.waiting_since = 0;
        if (mark == key_script::k_mark_sound_end) {
            keep_wait(since);
            return false;
        }
        if (mark == key_script::k_mark_screen) keep_screen();
    }
    return true;
}

bool has_key() { return run_marks() && g_typist.next < g_typist.size; }

// A function that waits for its key waits with interrupts on, so that the
// timer keeps the sound going to its end.
bool has_key_waiting() {
    while (!run_marks()) asm volatile("sti\n\thlt" ::: "memory");
    return g_typist.next < g_typist.size;
}

uint8_t next_key() {
    uint8_t key = script_byte(g_typist.next++);
    if (key == key_script::k_script_mark) ++g_typist.next;  // FFh FFh: the key FFh
    return key;
}

void echo(uint8_t key) { dos(0x0200, 0, 0, key); }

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

void answer_poll(machine::Regs& r, bool key) {
    if (key) {
        r.flags = uint16_t(r.flags & ~k_zero_flag);
    } else {
        r.set_al(0);
        r.flags = uint16_t(r.flags | k_zero_flag);
    }
}

bool answer(machine::Regs& r, uint8_t function) {
    switch (function) {
    case 0x01:
        if (!has_key_waiting()) return false;
        r.set_al(next_key());
        echo(r.al());
        return true;
    case 0x07:
    case 0x08:
        if (!has_key_waiting()) return false;
        r.set_al(next_key());
        return true;
    case 0x06: {
        if (r.dl() != 0xFF) return false;
        bool key = has_key();
        if (key) r.set_al(next_key());
        answer_poll(r, key);
        return true;
    }
    case 0x0A:
        if (!has_key_waiting()) return false;
        type_line(r);
        return true;
    case 0x0B:
        if (!g_typist.keys_at_polls) {
            r.set_al(0);
            return true;
        }
        // The script's end: the program's own standard input answers.
        if (run_marks() && g_typist.next >= g_typist.size) return false;
        r.set_al(has_key() ? 0xFF : 0);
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

int usage(machine::Machine& m) {
    machine::console_write(m, "usage: typist [/P] KEYS [SCREENS [WAITS]]\n");
    return 2;
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    int arg = 1;
    if (arg < argc && (argv[arg][0] == '/') && (argv[arg][1] | 0x20) == 'p') {
        g_typist.keys_at_polls = true;
        ++arg;
    }
    if (arg >= argc) return usage(m);
    const char* keys = argv[arg++];
    int file = machine::dos_open(m, keys, machine::k_open_read);
    if (file < 0) {
        machine::console_print(m, "typist: cannot open %s\n", keys);
        return 2;
    }
    long n = machine::dos_read(m, file, g_typist.keys, k_script_bytes);
    machine::dos_close(m, file);
    g_typist.size = n > 0 ? int(n) : 0;
    if (arg < argc) g_typist.screens = argv[arg++];
    if (arg < argc) g_typist.waits = argv[arg++];
    const char* outputs[] = {g_typist.screens, g_typist.waits};
    for (const char* path : outputs) {
        if (!path) continue;
        int out = machine::dos_create(m, path, 0);
        if (out < 0) {
            machine::console_print(m, "typist: cannot create %s\n", path);
            return 2;
        }
        machine::dos_close(m, out);
    }
    driver::DriverInfo info;
    if (driver::find_driver(m, info)) g_typist.driver_status = info.status;
    g_typist.dos = machine::get_vector(m, 0x21);
    machine::FarPtr ours = machine::add_handler(m, on_dos_call, nullptr);
    machine::disable_interrupts(m);
    machine::set_vector(m, 0x21, ours);
    machine::enable_interrupts(m);
    // 31h keeps the code and the data segment resident. It goes to DOS
    // straight, not through our own vector: DOS never returns from it, and
    // an entry of our handler would stay open for good.
    machine::Regs r;
    r.ax = 0x3100;
    r.dx = uint16_t(dosrt::data_segment() + 0x1000 - dosrt_psp_segment);
    machine::call_handler(m, g_typist.dos, r);
    return 1;
}
