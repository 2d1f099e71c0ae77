#pragma once
// The installer on both machines for the same keys: the host's install and
// INSTALL.EXE in DOSBox, each started from A: onto a C: of its own, the host
// with the driver off and LPT1 alone, as DOSBox's PC has them.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"

namespace dostest {

struct BothInstalls {
    HostResult host;
    DosBoxResult dos;
    std::string problem;  // why a run could not be made or did not end; empty when both did
};

// KEYS typed into the host's install, with QUAVOX_DRIVE_A set to HOST_A and
// C: the folder HOST_C, and into DOS, which runs INSTALL.EXE as given (its
// program, A: and C:, and a time-out where the case needs one). Where both
// ran, expects what DOS printed to be the host's text with DOS's line ends,
// the same exit code and the same files on both C:s.
inline BothInstalls compare_installs(const std::string& keys, const std::string& host_a, const std::string& host_c,
                                     DosBoxRun dos) {
    BothInstalls runs;
    HostRun host;
    host.argv = {std::string(QUAVOX_BIN_DIR) + "/install"};
    host.environment = {"QUAVOX_DRIVE_A=" + host_a, "QUAVOX_DRIVE_C=" + host_c, "QUAVOX_DEFAULT_DRIVE=A",
                        "QUAVOX_DRIVER=off", "QUAVOX_LPT=1"};
    host.input = keys;
    runs.host = run_on_host(host);
    if (!runs.host.problem.empty()) {
        runs.problem = "on the host: " + runs.host.problem;
        return runs;
    }
    dos.keys = keys;
    dos.start_drive = 'A';
    runs.dos = run_in_dosbox(dos);
    if (!runs.dos.finished) {
        runs.problem = "in DOSBox: " + runs.dos.problem;
        return runs;
    }
    EXPECT_EQ(runs.dos.output, dos_text(runs.host.output));
    EXPECT_EQ(runs.dos.exit_code, runs.host.exit_code);
    EXPECT_EQ(read_tree(dos.c_folder), read_tree(host_c));
    return runs;
}

}  // namespace dostest
