// PRINTCK.EXE: the print script of the DOS tests on the real PC.
#include "print_script.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int, char**) {
    print_script::run(realpc::machine());
    return 0;
}
