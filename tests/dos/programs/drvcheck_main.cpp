// DRVCHECK.EXE: the driver script of the DOS tests on the real PC.
#include <stdlib.h>
#include <string.h>

#include "driver_script.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc == 5 && strcmp(argv[1], "TIME") == 0)
        return driver_script::run_time(m, strtol(argv[2], nullptr, 10), strtol(argv[3], nullptr, 10),
                                       strtol(argv[4], nullptr, 10));
    return driver_script::run_calls(m);
}
