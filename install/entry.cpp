// Placeholder entry until the program lands.
#include "install/entry.h"

int install_main(pc::Machine& machine, const std::vector<std::string>&) {
    machine.console.write_text("\ninstall is not built yet\n");
    return 1;
}
