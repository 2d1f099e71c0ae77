/*
 * Checks how the installer judges the machine it runs on: the processor class, the options
 * recommended for it, the printer ports found, and the warnings about a user's choice. Each test
 * builds a machine with a given processor and port list, then calls the installer's functions
 * directly on an Install object, with no keys typed. The recommendation is tested apart from the
 * warnings, which are compared as the whole screen output, so a surplus or misplaced warning fails
 * as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_machine.h"

namespace {

using namespace install;

using install_test::InstallMachine;

const char* const k_irq_warning =
    "\n WARNING:  IRQ5 may be in use and cause QUAVOX to not function"
    "\n           properly.\n";
const char* const k_pitch_warning =
    "\n WARNING:  Pitch shift is not recommended for 8088/86/186 based"
    "\n           computers. The performance of QUAVOX may suffer.\n";
const char* const k_port_warning = "\n WARNING:  Specified port not found.\n";

// The position in the list is the printer number less one, so the default gives a machine with
// LPT1 only.
pc::MachineConfig machine_with(pc::CpuClass cpu, std::vector<uint16_t> ports = {0x378}) {
    pc::MachineConfig config;
    config.cpu = cpu;
    config.printer_ports = std::move(ports);
    return config;
}

struct ClassCase {
    pc::CpuClass cpu;
    int16_t cpu_class;
    int16_t voices;
    const char* pitch;
};

TEST(Probe, ProcessorClassAndTheRecommendation) {
    const ClassCase cases[] = {
        {pc::CpuClass::i8088, 8088, 2, "NO PITCH"},
        {pc::CpuClass::i286, 286, 4, "PITCH"},
        {pc::CpuClass::i386, 386, 4, "PITCH"},
    };
    for (const ClassCase& c : cases) {
        InstallMachine m(machine_with(c.cpu, {}));
        Install in(m.t.machine);
        m.t.machine.cpu().load_flags(0x0202);  // interrupts enabled
        // The flags are read back, not assumed to be 0x0202, because some reserved bits read
        // differently from one processor class to another.
        uint16_t flags = m.t.machine.cpu().read_flags();
        EXPECT_EQ(probe_cpu_class(in), c.cpu_class);
        EXPECT_EQ(m.t.machine.cpu().read_flags(), flags) << "flags put back";
        recommend_options(in);
        EXPECT_EQ(in.state.cpu_class, c.cpu_class);
        // Port and IRQ never depend on the machine, not even one without ports.
        EXPECT_EQ(in.state.options.port, 1);
        EXPECT_EQ(in.state.options.irq, 7);
        EXPECT_EQ(in.state.options.voices, c.voices) << c.cpu_class;
        EXPECT_STREQ(in.state.options.pitch, c.pitch) << c.cpu_class;
    }
}

TEST(Probe, PortPresentReadsTheBiosList) {
    // The zero in the middle means that LPT2 is missing while LPT3 is present, so a search that
    // stopped at the first empty entry would fail here.
    InstallMachine m(machine_with(pc::CpuClass::i386, {0x3BC, 0, 0x278}));
    Install in(m.t.machine);
    EXPECT_EQ(port_present(in, 1), 1);
    EXPECT_EQ(port_present(in, 2), 0);
    EXPECT_EQ(port_present(in, 3), 1);
    // Numbers outside the list must give 0 instead of reading whatever lies before or after it.
    for (int n : {0, 4, -1, 200}) EXPECT_EQ(port_present(in, n), 0) << n;
}

struct WarnCase {
    const char* name;
    pc::CpuClass cpu;
    std::vector<uint16_t> ports;
    InstallOptions options;
    std::string expected;
};

class Warnings : public ::testing::TestWithParam<WarnCase> {};

TEST_P(Warnings, PrintedInTheirOrder) {
    const WarnCase& c = GetParam();
    InstallMachine m(machine_with(c.cpu, c.ports));
    Install in(m.t.machine);
    // This has to come before the options are set, because it stores its own recommendation in the
    // same fields and would overwrite those of the case.
    recommend_options(in);
    in.state.options = c.options;
    warn_options(in);
    EXPECT_EQ(m.output(), c.expected);
}

// IRQ5 and pitch shift draw a warning on the 8088 but not on the 286 or 386, while a missing port
// is reported on either kind. When all three apply, the order is IRQ, pitch, port.
const WarnCase k_warn_cases[] = {
    {"irq5_and_pitch_on_an_8088", pc::CpuClass::i8088, {0x378}, {1, 5, 2, k_pitch_on},
     std::string(k_irq_warning) + k_pitch_warning},
    {"all_three_on_an_8088", pc::CpuClass::i8088, {0x378}, {3, 5, 2, k_pitch_on},
     std::string(k_irq_warning) + k_pitch_warning + k_port_warning},
    {"irq5_and_pitch_on_a_386", pc::CpuClass::i386, {0x378}, {1, 5, 4, k_pitch_on}, ""},
    {"irq5_and_pitch_on_a_286", pc::CpuClass::i286, {0x378}, {1, 5, 4, k_pitch_on}, ""},
    {"lpt2_when_only_lpt1", pc::CpuClass::i386, {0x378}, {2, 7, 4, k_pitch_on}, k_port_warning},
    {"recommended_8088_options", pc::CpuClass::i8088, {0x378}, {1, 7, 2, k_pitch_off}, ""},
    {"lpt1_on_a_machine_without_ports", pc::CpuClass::i386, {}, {1, 7, 4, k_pitch_on}, k_port_warning},
};

INSTANTIATE_TEST_SUITE_P(Cases, Warnings, ::testing::ValuesIn(k_warn_cases),
                         install_test::CaseName());

}  // namespace
