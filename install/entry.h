#pragma once
#include <string>
#include <vector>

#include "pc/machine.h"

// The program's entry, as DOS starts it: args are the command-line arguments
// after the program's name. Run it through pc::run_program.
int install_main(pc::Machine& machine, const std::vector<std::string>& args);
