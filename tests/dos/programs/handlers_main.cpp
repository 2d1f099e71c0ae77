// HANDLERS.EXE: the handler script of the DOS tests on the real PC.
#include "handler_script.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int, char**) {
    handler_script::run(realpc::machine());
    return 0;
}
