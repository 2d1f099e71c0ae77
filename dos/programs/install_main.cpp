// INSTALL.EXE: the program on the real PC.
#include "install/entry.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int argc, char** argv) { return install::install_main(realpc::machine(), argc, argv); }
