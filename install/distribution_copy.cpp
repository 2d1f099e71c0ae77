// PLACEHOLDER: stands in for the distribution copy until it is written, so
// that the installer links and its flow can be run. Each routine says that
// it is not there yet and returns.
#include <cstring>

#include "install/install.h"

void copy_distribution(Install& in) {
    in.machine.console.write_text("\n[not yet: the distribution copy is not built yet]\n");
}

void read_install_list(Install& in) {
    in.machine.console.write_text("\n[not yet: INSTALL.DAT is not read yet]\n");
}

void copy_file(Install& in, const char* name, const char*) {
    in.machine.console.print("\n[not yet: %s is not copied yet]\n", name);
}

void directory_part(const char*, char* out) {
    // Not yet: gives the root.
    std::strcpy(out, "\\");
}
