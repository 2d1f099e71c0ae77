// Placeholder entry until the program lands.
#include "listen/entry.h"

int listen_main(pc::Machine& machine, const std::vector<std::string>&) {
    machine.console.write_text("\nlisten is not built yet\n");
    return 1;
}
