// Placeholder entry until the program lands.
#include "volume/entry.h"

int volume_main(pc::Machine& machine, const std::vector<std::string>&) {
    machine.console.write_text("\nvolume is not built yet\n");
    return 1;
}
