// Selecting drives on both machines: a letter DOS does not know leaves the
// current drive alone, where DOSBox by itself would make it current.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"
#include "programs/drive_script.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

TEST(DrivesOnBothMachines, AnUnknownLetterLeavesTheCurrentDrive) {
    support::TestMachine t;
    t.mount_temp(2);
    t.mount_temp(3);
    machine::dos_select_drive(t.machine, 2);
    drive_script::run(t.machine);
    const std::string expected =
        "select A: current C:, a file made\n"
        "select D: current D:, a file made\n"
        "select Q: current D:, a file made\n"
        "select C: current C:, a file made\n";
    EXPECT_EQ(t.frontend.output, expected);

    support::TempFolder c;
    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_test_bin_dir() / "DRIVECK.EXE").string();
    dos.c_folder = c.str();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);
    EXPECT_EQ(on_dos.output, dostest::dos_text(expected));
}

}  // namespace
