// The programs' command lines without a driver: VOLUME.EXE and LISTEN.EXE
// in DOSBox print the same text and end with the same exit codes as the
// host's volume and listen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dosbox.h"

namespace {

// Runs each table row as one test: the host program goes first, and its output and exit code
// become the expected values for the DOS program, given the same argument in DOSBox.
struct ProgramRun {
    const char* name;
    const char* host_program;
    const char* dos_program;
    const char* arguments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProgramRun.
void PrintTo(const ProgramRun& r, std::ostream* os) { *os << r.name; }

const ProgramRun k_runs[] = {
    {"volume_without_arguments", "volume", "VOLUME.EXE", ""},
    {"volume_16", "volume", "VOLUME.EXE", "16"},
    {"volume_abc", "volume", "VOLUME.EXE", "abc"},
    {"volume_7", "volume", "VOLUME.EXE", "7"},
    {"listen", "listen", "LISTEN.EXE", ""},
};

class NoDriverOnBothMachines : public dostest::NeedsDosBuildWithParam<ProgramRun> {};

TEST_P(NoDriverOnBothMachines, SameOutputSameExitCode) {
    const ProgramRun& r = GetParam();
    std::string arguments = r.arguments;
    dostest::HostRun host;
    host.argv = {std::string(QUAVOX_BIN_DIR) + "/" + r.host_program};
    // An empty string adds no argument at all; "16" becomes argv[1].
    if (!arguments.empty()) host.argv.push_back(arguments);
    host.environment = {"QUAVOX_DRIVER=off"};
    dostest::HostResult on_host = dostest::run_on_host(host);
    // A failed host run ends the test here, before DOSBox starts.
    ASSERT_TRUE(on_host.problem.empty()) << on_host.problem;

    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_bin_dir() / r.dos_program).string();
    dos.arguments = arguments;
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;

    // Two silent programs would otherwise compare equal and pass.
    EXPECT_FALSE(on_host.output.empty());
    EXPECT_EQ(on_dos.output, dostest::dos_text(on_host.output));
    EXPECT_EQ(on_dos.exit_code, on_host.exit_code);
}

// Row names become test name suffixes, such as SameOutputSameExitCode/volume_16, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, NoDriverOnBothMachines, ::testing::ValuesIn(k_runs),
                         [](const ::testing::TestParamInfo<ProgramRun>& p) { return std::string(p.param.name); });

}  // namespace
