/*
 * Checks the emulated interrupt table and the memory beneath it. A handler is registered and gets
 * a far address; that address goes into a vector, and raising the interrupt looks it up and runs
 * the handler on the caller's registers. Further tests take an address with no handler behind it,
 * a program that exits with a vector still hooked, and a write that crosses the end of the first
 * megabyte.
 */
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/test_machine.h"

namespace {

// A PC with nothing loaded: the vector table and the handlers only.
using InterruptMachine = support::TestMachine;

TEST(Interrupts, VectorLivesInTableAndRaiseCallsItsHandler) {
    InterruptMachine b;
    int calls = 0;
    machine::FarPtr h = b.machine.interrupts().add_handler([&](machine::Regs& r) { calls += r.al(); });
    b.machine.interrupts().set_vector(0x65, h);
    // Each vector takes four bytes, offset first: 0x65 x 4 = 0x194, with the segment two bytes on
    // at 0x196.
    EXPECT_EQ(b.machine.memory().read16(0x194), h.off);
    EXPECT_EQ(b.machine.memory().read16(0x196), h.seg);
    machine::Regs r;
    r.set_al(3);
    b.machine.interrupts().raise(0x65, r);
    EXPECT_EQ(calls, 3);
}

TEST(Interrupts, VectorPointingAtNothingDoesNothing) {
    InterruptMachine b;
    b.machine.interrupts().set_vector(0x65, machine::FarPtr{0x1234, 0x5678});
    machine::Regs r;
    r.ax = 0x0102;
    b.machine.interrupts().raise(0x65, r);
    EXPECT_EQ(r.ax, 0x0102);
}

TEST(Interrupts, CallReachesAHandlerByItsAddressWithoutAVector) {
    InterruptMachine b;
    machine::FarPtr h = b.machine.interrupts().add_handler([](machine::Regs& r) { r.set_al(3); });
    machine::Regs r;
    b.machine.interrupts().call(h, r);
    EXPECT_EQ(r.al(), 3);
    machine::Regs untouched;
    untouched.ax = 0x1234;
    b.machine.interrupts().call(machine::FarPtr{0x1234, 0x0010}, untouched);
    EXPECT_EQ(untouched.ax, 0x1234);
}

int program_that_hooks_and_leaves(machine::Machine& m, int, char**) {
    m.interrupts().set_vector(0x23, m.interrupts().add_handler([](machine::Regs&) {}));
    // This does not return, so the function needs no return statement; control goes back to
    // run_program with the code 7.
    machine::exit_program(7);
}

TEST(Program, ExitUnwindsToEntryAndDosPutsBackBreakVector) {
    InterruptMachine b;
    machine::FarPtr before = b.machine.interrupts().get_vector(0x23);
    pc::ProgramEnd end;
    EXPECT_EQ(pc::run_program(b.machine, program_that_hooks_and_leaves, {}, &end), 7);
    EXPECT_EQ(end.exit_code, 7);
    // The end record holds the vectors as the program left them, taken before DOS put its own
    // back, so the hook is still visible here.
    EXPECT_FALSE(machine::same_address(end.vectors[0x23], before));
    EXPECT_TRUE(machine::same_address(b.machine.interrupts().get_vector(0x23), before));
}

TEST(Memory, AddressesWrapAtOneMegabyte) {
    InterruptMachine b;
    b.machine.memory().write16(machine::FarPtr{0xFFFF, 0x000F}, 0xBEEF);  // linear 0xFFFFF and 0x00000
    EXPECT_EQ(b.machine.memory().read8(0xFFFFF), 0xEF);
    EXPECT_EQ(b.machine.memory().read8(0x00000), 0xBE);
}

}  // namespace
