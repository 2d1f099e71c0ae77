#pragma once
#include <stdint.h>

#include "textrules/text_screen.h"

#include "dosrt/realmode/target.h"
#include "machine/machine.h"

// The real PC's side of the machine: what it keeps between calls. DOS and
// the BIOS keep the rest themselves.
namespace machine {

class Machine {
public:
    int last_error = 0;
    // The text window and colours of the console functions; the cursor is
    // the BIOS's, shared with DOS character output.
    // Its row and column are copied from the BIOS around each use.
    textrules::TextState text;
};

}  // namespace machine

namespace realpc {

// DOS function ah (with al) through interrupt 21h: regs in and out; 1 when
// the carry flag came back clear, else 0 with the machine's last error set
// from AX.
int dos_call(machine::Machine& machine, dosrt::IntRegs& regs);

// A DOS path as DS:DX: the offset of a near pointer in the data segment.
inline uint16_t near_offset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

inline uint16_t code_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// How a handler reached by a far call returned: by IRET (or RETF 2), or by
// RETF, which leaves the pushed flags word behind and lets the carry flag
// decide (a Ctrl-C handler's carry set: DOS ends the program).
enum class HandlerReturn { iret, retf };
// pushf and a far call to target, as int does through a vector.
HandlerReturn call_far(machine::FarPtr target, dosrt::IntRegs& regs);

// True when DOS is this version or later (function 30h). DOS before 2
// answers 0 there, which is earlier than any.
bool dos_version_at_least(int major, int minor);
// For a program that needs a service of DOS 3 (60h, the true name): false,
// with a line on standard output saying so, when DOS is older.
bool needs_dos_3();

// Closes the streams still open, as the C library's exit does.
void close_all_streams(machine::Machine& machine);

// The one machine of the running program, set up to close its streams at
// exit.
machine::Machine& machine();

}  // namespace realpc
