#include "install/entry.h"

#include "install/install.h"

namespace install {

int install_main(machine::Machine& machine, int, char**) {
    // The state lives here, for the whole run.
    Install in(machine);
    return run_install(in);
}

}  // namespace install
