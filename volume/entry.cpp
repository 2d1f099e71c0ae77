/*
 * Starts the program: it fills a Volume with tone storage and driver state, then takes the
 * command-line path if an argument is given and the interactive one otherwise.
 */
#include "volume/entry.h"

#include "volume/volume.h"

namespace volume {

int volume_main(machine::Machine& machine, int argc, char** argv) {
    Volume v(machine);
    // The tone's static storage, as the program's image would hold it.
    v.tone_block = machine::program_static(machine, driver::k_sound_header_bytes);
    v.tone_samples = machine::program_static(machine, k_tone_samples_bytes);

    driver::DriverInfo info;
    if (!driver::find_driver(machine, info)) {
        machine::console_write(machine, driver::k_driver_not_loaded_message);
        return 1;
    }
    // status() reads through this pointer, so it must be set before the next line.
    v.driver_status = info.status;
    v.driver_engaged = v.status().engaged();

    if (argc > 1) return run_command_line(v, argv[1]);
    return run_interactive(v);
}

}  // namespace volume
