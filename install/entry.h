#pragma once
#include "machine/machine.h"

namespace install {

// The program's entry, as the machine starts it (see pc::ProgramMain).
int install_main(pc::Machine& machine, int argc, char** argv);

}  // namespace install
