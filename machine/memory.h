#pragma once
#include <cstdint>

#include "machine/far_ptr.h"
#include "machine/program.h"
#include "machine/regs.h"

// Far memory, interrupt vectors and the flags register, as a real-mode
// program reaches them.
namespace machine {

uint8_t far_read8(Machine& machine, FarPtr p);
uint16_t far_read16(Machine& machine, FarPtr p);
FarPtr far_read_far(Machine& machine, FarPtr p);  // offset word, then segment word
void far_write8(Machine& machine, FarPtr p, uint8_t value);
void far_write16(Machine& machine, FarPtr p, uint16_t value);
void far_read_block(Machine& machine, FarPtr p, void* dst, uint16_t bytes);
void far_write_block(Machine& machine, FarPtr p, const void* src, uint16_t bytes);
// May run past 64 KB: it goes on into the following segments.
void far_fill(Machine& machine, FarPtr p, uint8_t value, uint32_t bytes);

// BIOS data area: the base addresses of LPT1 to LPT3, three words, 0 for none.
constexpr FarPtr k_bios_printer_ports{0x40, 0x08};

FarPtr get_vector(Machine& machine, int number);                // DOS function 35h
void set_vector(Machine& machine, int number, FarPtr address);  // DOS function 25h
void disable_interrupts(Machine& machine);                      // cli
void enable_interrupts(Machine& machine);                       // sti

// An interrupt service routine that calls handler(context, regs) with the
// registers the interrupt came with; what the handler leaves in regs goes
// back to the interrupted code (for 24h, AL is the answer). Its address is
// what set_vector takes. A program keeps only a few alive at once.
using InterruptHandler = void (*)(void* context, Regs& regs);
FarPtr add_handler(Machine& machine, InterruptHandler handler, void* context);
void remove_handler(Machine& machine, FarPtr address);

// int number, with regs in and out.
void call_interrupt(Machine& machine, int number, Regs& regs);
// pushf; call far address: how a handler chains to the one it replaced.
void call_handler(Machine& machine, FarPtr address, Regs& regs);

uint16_t read_flags(Machine& machine);              // pushf
void load_flags(Machine& machine, uint16_t value);  // popf

}  // namespace machine
