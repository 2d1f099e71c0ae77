#pragma once
#include "machine/machine.h"

namespace volume {

// The program's entry, as the machine starts it (see machine::ProgramMain).
int volume_main(machine::Machine& machine, int argc, char** argv);

}  // namespace volume
