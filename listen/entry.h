#pragma once
#include "machine/machine.h"

namespace listen {

// The program's entry, as the machine starts it (see machine::ProgramMain).
int listen_main(machine::Machine& machine, int argc, char** argv);

}  // namespace listen
