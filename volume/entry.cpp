#include "volume/entry.h"

#include "volume/volume.h"

int volume_main(pc::Machine& machine, const std::vector<std::string>& args) {
    Volume v(machine);
    // The tone's static storage, as the program's image would hold it.
    v.tone_block = machine.program_static(k_sound_header_bytes);
    v.tone_samples = machine.program_static(k_tone_samples_bytes);

    DriverInfo info;
    if (!find_driver(machine.memory, info)) {
        machine.console.write_text(k_driver_not_loaded_message);
        return 1;
    }
    v.driver_status = info.status;
    v.driver_engaged = v.status().engaged();

    if (!args.empty()) return run_command_line(v, args[0].c_str());
    return run_interactive(v);
}
