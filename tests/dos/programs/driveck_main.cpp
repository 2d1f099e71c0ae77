// DRIVECK.EXE: the drive script of the DOS tests on the real PC.
#include "drive_script.h"
#include "realpc/real_machine.h"

extern "C" int dosrt_program_main(int, char**) {
    drive_script::run(realpc::machine());
    return 0;
}
