#pragma once
// Interrupt handlers written in C++, the same on both machines: the DOS
// tests run this in DOSBox (HANDLERS.EXE) and on the emulated PC and
// compare what it prints. A handler on a vector is reached by int and by a
// far call, sees the caller's registers, and what it changes comes back,
// the flags included; the vector is put back afterwards.
#include "machine/machine.h"

namespace handler_script {

constexpr int k_vector = 0x65;

struct Seen {
    machine::Regs regs;
    int calls = 0;
};

inline void answer(void* context, machine::Regs& regs) {
    auto* seen = static_cast<Seen*>(context);
    seen->regs = regs;
    ++seen->calls;
    regs.set_al(uint8_t(regs.ah() + 1));  // as a critical-error handler answers in AL
    regs.dx = uint16_t(regs.dx ^ 0xFFFF);
    regs.flags = uint16_t(regs.flags | 0x0001);  // carry set
}

inline void show(machine::Machine& m, const char* how, const Seen& seen, const machine::Regs& back) {
    const machine::Regs& in = seen.regs;
    machine::console_print(m, "%s: calls %d, saw ax %04x bx %04x cx %04x dx %04x si %04x di %04x bp %04x\n", how,
                      seen.calls, in.ax, in.bx, in.cx, in.dx, in.si, in.di, in.bp);
    machine::console_print(m, "%s: back ax %04x dx %04x carry %d\n", how, back.ax, back.dx, back.flags & 1);
}

inline machine::Regs loaded() {
    machine::Regs r;
    r.ax = 0x2A00;
    r.bx = 0x1234;
    r.cx = 0xBEEF;
    r.dx = 0x0F0F;
    r.si = 0x5150;
    r.di = 0x0D10;
    r.bp = 0x0B0B;
    return r;
}

inline void run(machine::Machine& m) {
    Seen seen;
    machine::FarPtr before = machine::get_vector(m, k_vector);
    machine::FarPtr ours = machine::add_handler(m, answer, &seen);
    machine::disable_interrupts(m);
    machine::set_vector(m, k_vector, ours);
    machine::enable_interrupts(m);

    machine::Regs by_int = loaded();
    machine::call_interrupt(m, k_vector, by_int);
    show(m, "int", seen, by_int);

    machine::Regs by_call = loaded();
    by_call.ax = 0x4100;
    machine::call_handler(m, machine::get_vector(m, k_vector), by_call);
    show(m, "far call", seen, by_call);

    machine::disable_interrupts(m);
    machine::set_vector(m, k_vector, before);
    machine::enable_interrupts(m);
    machine::remove_handler(m, ours);
    machine::FarPtr after = machine::get_vector(m, k_vector);
    machine::console_print(m, "vector %s\n", machine::same_address(after, before) ? "put back" : "lost");
}

}  // namespace handler_script
