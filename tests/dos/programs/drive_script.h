#pragma once
// Selecting drives, the same on both machines: the DOS tests run this in
// DOSBox (DRIVECK.EXE) and on the emulated PC, each with C: and D: only,
// and compare what it prints. A letter DOS does not know leaves the current
// drive as it was, and files on it can still be made.
#include "machine/machine.h"

namespace drive_script {

inline void run(machine::Machine& m) {
    const int k_drives[] = {0, 3, 16, 2};  // A: (none), D:, Q: (none), C:
    for (int drive : k_drives) {
        machine::dos_select_drive(m, drive);
        int file = machine::dos_create(m, "DRIVE.TXT", 0);
        machine::console_print(m, "select %c: current %c:, a file %s\n", 'A' + drive,
                               'A' + machine::dos_default_drive(m), file >= 0 ? "made" : "refused");
        if (file >= 0) machine::dos_close(m, file);
    }
}

}  // namespace drive_script
