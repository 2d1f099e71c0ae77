// What the installer learns of the machine: the processor class from the
// flags register, the printer ports from the BIOS data area, and from them
// the recommended options and the warnings about chosen ones.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

constexpr uint16_t k_flags_bit15 = 0x8000;
constexpr uint16_t k_flags_iopl_nt = 0x7000;  // bits 12 to 14

}  // namespace

int16_t probe_cpu_class(Install& in) {
    // Loading 0 clears the interrupt flag too: whatever was there goes back.
    uint16_t saved = machine::read_flags(in.machine);
    int16_t result = k_cpu_386;
    machine::load_flags(in.machine, 0);
    if (machine::read_flags(in.machine) & k_flags_bit15) {
        result = k_cpu_8088;  // the 8086 family cannot clear bits 12 to 15
    } else {
        machine::load_flags(in.machine, k_flags_iopl_nt);
        if ((machine::read_flags(in.machine) & k_flags_iopl_nt) == 0) result = k_cpu_286;  // a 286 in real mode cannot set them
    }
    machine::load_flags(in.machine, saved);
    return result;
}

int port_present(Install& in, int n) {
    uint8_t index = uint8_t(n - 1);
    if (index > 2) return 0;
    return machine::far_read16(in.machine, machine::far_add(machine::k_bios_printer_ports, uint16_t(2 * index))) != 0;
}

void recommend_options(Install& in) {
    InstallOptions& o = in.state.options;
    o = InstallOptions{};
    in.state.cpu_class = probe_cpu_class(in);
    if (in.state.cpu_class == k_cpu_8088) {
        o.pitch = k_pitch_off;
        o.voices = 2;
    }
}

void warn_options(Install& in) {
    const InstallOptions& o = in.state.options;
    bool slow = in.state.cpu_class == k_cpu_8088;
    if (slow && o.irq == 5) {
        machine::console_write(in.machine, "\n WARNING:  IRQ5 may be in use and cause QUAVOX to not function");
        machine::console_write(in.machine, "\n           properly.\n");
    }
    if (slow && std::strcmp(o.pitch, k_pitch_on) == 0) {
        machine::console_write(in.machine, "\n WARNING:  Pitch shift is not recommended for 8088/86/186 based");
        machine::console_write(in.machine, "\n           computers. The performance of QUAVOX may suffer.\n");
    }
    if (!port_present(in, o.port)) machine::console_write(in.machine, "\n WARNING:  Specified port not found.\n");
}

}  // namespace install
