// PATHCK.EXE: the path script of the DOS tests on the real PC.
#include "path_script.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int, char**) {
    path_script::run(realpc::machine());
    return 0;
}
