#pragma once
#include <stdint.h>

// What the DOS build's start-up and runtime give the machine layer above.
// Only the DOS build compiles this folder.

namespace dosrt {

// The program's data segment, where its pointers point: DS (and SS) in
// all C++ code.
inline uint16_t data_segment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

// A software interrupt's registers, in the order interrupt.S keeps them.
// DS and ES start as the program's data segment.
struct IntRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = data_segment(), es = data_segment();
    uint16_t flags = 0;
};
constexpr uint16_t k_carry_flag = 0x0001;

}  // namespace dosrt

// The runtime's entries in C and assembly, named with its prefix.
extern "C" {
void dosrt_int10(dosrt::IntRegs* regs);  // BIOS video
void dosrt_int16(dosrt::IntRegs* regs);  // BIOS keyboard
void dosrt_int21(dosrt::IntRegs* regs);  // DOS
// pushf and a far call to address (segment in the high word), registers in
// and out as for the interrupts. 1 when the handler returned by RETF, 0 by
// IRET (or RETF 2).
int dosrt_call_far(uint32_t address, dosrt::IntRegs* regs);

// The program's entry, which each program's DOS main file defines.
int dosrt_program_main(int argc, char** argv);
// Ends the program: functions registered to run at exit (static
// destructors among them), last first, then DOS function 4Ch.
[[noreturn]] void dosrt_exit(int code);
// Runs before the exit functions, for the machine layer (closing files,
// putting back vectors); null when none.
extern void (*dosrt_before_exit)(void);

// The program segment prefix.
extern uint16_t dosrt_psp_segment;
}

namespace dosrt {

// Writes text to standard output through DOS, for the runtime's own last
// words ("Not enough memory").
void write_stdout(const char* text);

// Far memory through FS: every address below 1 MB, whatever DS is.
inline uint8_t far_read8(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(seg), "r"(uint32_t(off)) : "memory");
    return v;
}
inline uint16_t far_read16(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(seg), "r"(uint32_t(off)) : "memory");
    return v;
}
inline void far_write8(uint16_t seg, uint16_t off, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(seg), "r"(uint32_t(off)), "q"(v) : "memory");
}
inline void far_write16(uint16_t seg, uint16_t off, uint16_t v) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(seg), "r"(uint32_t(off)), "r"(v) : "memory");
}

}  // namespace dosrt
