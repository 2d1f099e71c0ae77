// VOLUME.EXE: the program on the real PC.
#include "volume/entry.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int argc, char** argv) { return volume::volume_main(realpc::machine(), argc, argv); }
