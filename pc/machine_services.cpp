// The services a program sees (machine/), on the emulated PC: each one is
// the machine part that does it.
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "pc/machine.h"

namespace machine {

FarPtr get_vector(Machine& m, int number) { return m.interrupts().get_vector(number); }
void set_vector(Machine& m, int number, FarPtr address) { m.interrupts().set_vector(number, address); }
void disable_interrupts(Machine& m) { m.interrupts().disable(); }
void enable_interrupts(Machine& m) { m.interrupts().enable(); }

FarPtr add_handler(Machine& m, InterruptHandler handler, void* context) {
    return m.interrupts().add_handler([handler, context](Regs& regs) { handler(context, regs); });
}
void remove_handler(Machine& m, FarPtr address) { m.interrupts().remove_handler(address); }
void call_interrupt(Machine& m, int number, Regs& regs) { m.interrupts().raise(number, regs); }
void call_handler(Machine& m, FarPtr address, Regs& regs) { m.interrupts().call(address, regs); }

uint16_t read_flags(Machine& m) { return m.cpu().read_flags(); }
void load_flags(Machine& m, uint16_t value) { m.cpu().load_flags(value); }

// ---- DOS ----


// ---- console and screen ----

void console_write_char(Machine& m, char c) { m.console().write_char(c); }

// ---- heap ----

void* malloc(Machine& m, size_t bytes) { return m.heap().malloc(bytes); }
void* calloc(Machine& m, size_t count, size_t bytes) { return m.heap().calloc(count, bytes); }
void free(Machine& m, void* p) { m.heap().free(p); }

}  // namespace machine
