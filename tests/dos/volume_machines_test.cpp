// VOLUME.EXE's command line without a driver: the same text and exit codes
// as the host's volume.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"

namespace {

class VolumeOnBothMachines : public ::testing::TestWithParam<const char*> {};

TEST_P(VolumeOnBothMachines, SameOutputSameExitCode) {
    std::string arguments = GetParam();
    dostest::HostRun host;
    host.argv = {std::string(QUAVOX_BIN_DIR) + "/volume"};
    // An empty parameter stands for no argument at all. Pushing it would hand the host program an
    // empty argv[1], which the empty DOS command tail does not contain.
    if (!arguments.empty()) host.argv.push_back(arguments);
    host.environment = {"QUAVOX_DRIVER=off"};
    dostest::HostResult on_host = dostest::run_on_host(host);
    ASSERT_TRUE(on_host.problem.empty()) << on_host.problem;

    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_bin_dir() / "VOLUME.EXE").string();
    dos.arguments = arguments;
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;

    // Two silent programs would also compare equal, so the host must have printed something.
    EXPECT_FALSE(on_host.output.empty());
    // DOS lines end in CR LF and the host's in LF alone, so the CRs go before comparing.
    EXPECT_EQ(dostest::without_carriage_returns(on_dos.output), on_host.output);
    EXPECT_EQ(on_dos.exit_code, on_host.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Arguments, VolumeOnBothMachines, ::testing::Values("", "16", "abc", "7"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Test names may not be empty, so "" becomes none, while "16" becomes
                             // arg_16.
                             std::string name = p.param;
                             return name.empty() ? std::string("none") : "arg_" + name;
                         });

}  // namespace
