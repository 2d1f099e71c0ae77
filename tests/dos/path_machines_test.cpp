// Path lengths on both machines: each DOS service that takes a path
// answers a path of each length as DOS does, and the same names are made.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"
#include "programs/path_script.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

using PathsOnBothMachines = dostest::NeedsDosBuild;

TEST_F(PathsOnBothMachines, SameAnswerAtEachLength) {
    support::TestMachine t;
    support::TempFolder& emulated_c = t.mount_temp(2);
    machine::dos_select_drive(t.machine, 2);
    path_script::run(t.machine);
    const std::string& emulated = t.frontend.output;
    EXPECT_NE(emulated.find("drive and root, 79: create ok open ok"), std::string::npos) << emulated;
    EXPECT_NE(emulated.find("drive and root, 80: create 3 open 3"), std::string::npos) << emulated;

    support::TempFolder c;
    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_test_bin_dir() / "PATHCK.EXE").string();
    dos.c_folder = c.str();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);
    EXPECT_EQ(on_dos.output, dostest::dos_text(emulated));
    EXPECT_EQ(dostest::read_tree(c.str()), dostest::read_tree(emulated_c.str()));
}

}  // namespace
