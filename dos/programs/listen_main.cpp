// LISTEN.EXE: the program on the real PC.
#include "listen/entry.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int argc, char** argv) { return listen::listen_main(realpc::machine(), argc, argv); }
