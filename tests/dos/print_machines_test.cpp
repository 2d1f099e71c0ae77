// Text-mode standard output on both machines: the same rule for line ends,
// and formatted text of any length whole.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"
#include "programs/print_script.h"
#include "support/test_machine.h"

namespace {


TEST(PrintOnBothMachines, LineEndsAndLongTextTheSame) {
    std::string edge = std::string(print_script::k_edge_bytes, 'x') + "\n";
    std::string text = "start 1\n" + std::string(print_script::long_text()) + "|1500\n" + edge +
                       "own CR\r\nlone CR\rend\n";

    support::TestMachine t;
    print_script::run(t.machine);
    EXPECT_EQ(t.frontend.output, text + "c\n" + "done\n");

    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_test_bin_dir() / "PRINTCK.EXE").string();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.exit_code, 0);
    // Bytes written with console_write_char go out as they are.
    EXPECT_EQ(on_dos.output, dostest::dos_text(text) + "c\n" + dostest::dos_text("done\n"));
}

}  // namespace
