// What the installer learns of the machine: the processor class from the
// flags register, the printer ports from the BIOS data area, and from them
// the recommended options and the warnings about chosen ones.
#include <string_view>

#include "install/install.h"

namespace {

constexpr uint16_t k_flags_bit15 = 0x8000;
constexpr uint16_t k_flags_iopl_nt = 0x7000;  // bits 12 to 14

}  // namespace

int16_t probe_cpu_class(Install& in) {
    pc::Cpu& cpu = in.machine.cpu;
    // Loading 0 clears the interrupt flag too: whatever was there goes back.
    uint16_t saved = cpu.read_flags();
    int16_t result = k_cpu_386;
    cpu.load_flags(0);
    if (cpu.read_flags() & k_flags_bit15) {
        result = k_cpu_8088;  // the 8086 family cannot clear bits 12 to 15
    } else {
        cpu.load_flags(k_flags_iopl_nt);
        if ((cpu.read_flags() & k_flags_iopl_nt) == 0) result = k_cpu_286;  // a 286 in real mode cannot set them
    }
    cpu.load_flags(saved);
    return result;
}

int port_present(Install& in, int n) {
    uint8_t index = uint8_t(n - 1);
    if (index > 2) return 0;
    return in.machine.memory.read16(pc::k_bios_printer_ports + 2u * index) != 0;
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
    pc::Console& con = in.machine.console;
    bool slow = in.state.cpu_class == k_cpu_8088;
    if (slow && o.irq == 5) {
        con.write_text("\n WARNING:  IRQ5 may be in use and cause QUAVOX to not function");
        con.write_text("\n           properly.\n");
    }
    if (slow && std::string_view(o.pitch) == k_pitch_on) {
        con.write_text("\n WARNING:  Pitch shift is not recommended for 8088/86/186 based");
        con.write_text("\n           computers. The performance of QUAVOX may suffer.\n");
    }
    if (!port_present(in, o.port)) con.write_text("\n WARNING:  Specified port not found.\n");
}
