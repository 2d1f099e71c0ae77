#pragma once
#include "pc/machine.h"

namespace host {

constexpr int k_exit_bad_profile = 2;

// What each program's main() does: reads the machine profile, builds the PC
// with its drives, loads the sound unit unless the driver is off, starts the
// audio output, runs the program's entry as DOS would and puts the terminal
// back. Gives the program's exit code, or 2 for a bad profile. `program`
// (listen, volume, install) chooses the help text; the lines of the host
// itself begin with the name the program was run by.
int run(const char* program, machine::ProgramMain entry, int argc, char** argv);

}  // namespace host
