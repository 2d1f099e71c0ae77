// The services a program sees (machine/), on the emulated PC: each one is
// the machine part that does it.
#include <cstring>
#include <string>

#include "machine/machine.h"
#include "pc/machine.h"

namespace machine {

// ---- far memory, vectors, flags ----

uint8_t far_read8(Machine& m, FarPtr p) { return m.memory().read8(p); }
uint16_t far_read16(Machine& m, FarPtr p) { return m.memory().read16(p); }
FarPtr far_read_far(Machine& m, FarPtr p) { return m.memory().read_far(p); }
void far_write8(Machine& m, FarPtr p, uint8_t value) { m.memory().write8(p, value); }
void far_write16(Machine& m, FarPtr p, uint16_t value) { m.memory().write16(p, value); }
void far_read_block(Machine& m, FarPtr p, void* dst, uint16_t bytes) { m.memory().read_block(linear(p), dst, bytes); }
void far_write_block(Machine& m, FarPtr p, const void* src, uint16_t bytes) {
    m.memory().write_block(linear(p), src, bytes);
}
void far_fill(Machine& m, FarPtr p, uint8_t value, uint32_t bytes) { m.memory().fill(linear(p), value, bytes); }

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

int screen_video_mode(Machine& m) { return m.screen().video_mode(); }
void screen_set_video_mode(Machine& m, int mode) { m.screen().set_video_mode(mode); }
void screen_set_window(Machine& m, int left, int top, int right, int bottom) {
    m.screen().set_window(left, top, right, bottom);
}
void screen_set_text_color(Machine& m, int color) { m.screen().set_text_color(color); }
void screen_set_text_background(Machine& m, int color) { m.screen().set_text_background(color); }
void screen_goto_xy(Machine& m, int x, int y) { m.screen().goto_xy(x, y); }
void screen_clear_window(Machine& m) { m.screen().clear_window(); }
void screen_write(Machine& m, const char* text) { m.screen().write_text(text); }

// ---- heap ----

void* malloc(Machine& m, size_t bytes) { return m.heap().malloc(bytes); }
void* calloc(Machine& m, size_t count, size_t bytes) { return m.heap().calloc(count, bytes); }
void free(Machine& m, void* p) { m.heap().free(p); }

}  // namespace machine
