#pragma once
#include "machine/machine.h"

namespace install {

// The program's entry, as the machine starts it (see machine::ProgramMain).
int install_main(machine::Machine& machine, int argc, char** argv);

}  // namespace install
