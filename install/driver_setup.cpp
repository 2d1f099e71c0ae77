// PLACEHOLDER: stands in for the driver load set-up until it is written. Each
// set-up runs the option dialogue it begins with, says that the rest is not
// there yet and returns.
#include "install/install.h"

void edit_startup_file(Install& in, int config) {
    option_dialogue(in);
    in.machine.console.print("\n[not yet: %s is not edited yet]\n", config ? "C:\\CONFIG.SYS" : "C:\\AUTOEXEC.BAT");
}

void write_batch_file(Install& in) {
    option_dialogue(in);
    in.machine.console.write_text("\n[not yet: QVOX.BAT is not written yet]\n");
}
