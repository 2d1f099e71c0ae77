#pragma once
#include "machine/machine.h"

namespace listen {

// The program's entry, as the machine starts it (see pc::ProgramMain).
int listen_main(pc::Machine& machine, int argc, char** argv);

}  // namespace listen
