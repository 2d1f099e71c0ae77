// INSTALL.EXE: the program on the real PC. It takes the full path of its
// files from DOS (function 60h), which DOS 3 brought.
#include "install/entry.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int argc, char** argv) {
    if (!realpc::needs_dos_3()) return 1;
    return install::install_main(realpc::machine(), argc, argv);
}
