#pragma once
#include <cstdint>

#include "machine/far_ptr.h"

// What every program sees of the machine it runs on. The machine is opaque:
// each machine (the emulated PC, the real PC) defines Machine and every
// service declared in machine/, and the build links one of them in.
namespace machine {

class Machine;

// A program's entry, as the machine starts it: C's argument list, argv[0]
// the program's name (may be empty) and argv[argc] null.
using ProgramMain = int (*)(Machine& machine, int argc, char** argv);

// DOS function 4Ch: ends the running program with an exit code. Never returns.
[[noreturn]] void exit_program(int code);

// Static data of the running program that it hands out by far address (the
// driver reads it in place): zeroed, in the program's own image. Null when
// the image has no room left.
FarPtr program_static(Machine& machine, uint16_t bytes);

}  // namespace machine
