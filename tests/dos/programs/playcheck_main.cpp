// PLAYCK.EXE: the play script of the DOS tests on the real PC.
#include "play_script.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int argc, char** argv) { return play_script::run(realpc::machine(), argc, argv, true); }
