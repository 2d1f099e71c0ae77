// Interrupt handlers in C++ on both machines: the real PC's service
// routines pass the same registers in and out as the emulated PC does.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"
#include "programs/handler_script.h"
#include "support/test_machine.h"

namespace {

using HandlersOnBothMachines = dostest::NeedsDosBuild;

TEST_F(HandlersOnBothMachines, SameRegistersInAndOut) {
    support::TestMachine t;
    handler_script::run(t.machine);
    std::string emulated = t.frontend.output;

    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_test_bin_dir() / "HANDLERS.EXE").string();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;

    EXPECT_NE(emulated.find("vector put back"), std::string::npos) << emulated;
    EXPECT_EQ(on_dos.output, dostest::dos_text(emulated));
    EXPECT_EQ(on_dos.exit_code, 0);
}

// A Ctrl-C handler that chains to the one it replaced answers DOS as that
// one did, whether it returned by IRET or by RETF (the carry deciding); a
// chain hands on the status flags it was given (a timer tick's chain must
// leave the interrupted code's as they were).
TEST(HandlersOnTheRealPc, ChainingToCtrlCHandlersOfEveryReturn) {
    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_test_bin_dir() / "CHAIN23.EXE").string();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    EXPECT_EQ(on_dos.output,
              "iret: chained 1, ax 1234, DOS resumes\r\n"
              "retf, carry clear: chained 1, ax 1234, DOS resumes\r\n"
              "retf, carry set: chained 1, ax 1234, DOS ends the program\r\n"
              "retf 2, carry set: chained 1, ax 1234, DOS resumes\r\n"
              "status flags 0000: back 0000\r\n"
              "status flags 08d5: back 08d5\r\n");
    EXPECT_EQ(on_dos.exit_code, 0);
}

}  // namespace
