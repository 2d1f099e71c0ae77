#pragma once
#include "machine/machine.h"

namespace volume {

// The program's entry, as the machine starts it (see pc::ProgramMain).
int volume_main(pc::Machine& machine, int argc, char** argv);

}  // namespace volume
