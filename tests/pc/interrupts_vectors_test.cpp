/*
 * Checks how programs hook interrupt vectors and what DOS clears up after them. The first tests
 * save, replace and restore a vector and chain from a new handler to the old one. The others run
 * small programs through run_program, which restores the break and critical-error vectors, drops
 * the handlers the program added and turns interrupts back on.
 */
#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using support::TestMachine;

TEST(Vectors, SavedAndRestoredThroughTheTableAsAProgramDoes) {
    TestMachine t;
    pc::Interrupts& ints = t.machine.interrupts();
    machine::FarPtr original = ints.get_vector(0x1B);
    int mine = 0;
    ints.disable();
    machine::FarPtr saved = ints.get_vector(0x1B);
    ints.set_vector(0x1B, ints.add_handler([&](machine::Regs&) { ++mine; }));
    ints.enable();
    ints.raise(0x1B);
    EXPECT_EQ(mine, 1);
    ints.disable();
    ints.set_vector(0x1B, saved);
    ints.enable();
    ints.raise(0x1B);
    // The count has not moved, so the second raise reached the restored handler and not the test's
    // own.
    EXPECT_EQ(mine, 1);
    EXPECT_TRUE(machine::same_address(ints.get_vector(0x1B), original));
    EXPECT_TRUE(ints.enabled());
}

TEST(Vectors, AHandlerMayChainToTheOneBefore) {
    TestMachine t;
    pc::Interrupts& ints = t.machine.interrupts();
    std::string order;
    ints.set_vector(0x24, ints.add_handler([&](machine::Regs& r) {
        order += "old";
        r.set_al(3);
    }));
    machine::FarPtr previous = ints.get_vector(0x24);
    // The saved address is captured by value, so the handler keeps its own copy; the rest is
    // captured by reference.
    ints.set_vector(0x24, ints.add_handler([&, previous](machine::Regs& r) {
        order += "new,";
        machine::FarPtr mine = ints.get_vector(0x24);
        // Without this the raise below would find this same handler in the table and call it again
        // without end. Its own address goes back afterwards, so the next interrupt still arrives
        // here first.
        ints.set_vector(0x24, previous);  // call through the saved vector
        ints.raise(0x24, r);
        ints.set_vector(0x24, mine);
    }));
    machine::Regs r;
    ints.raise(0x24, r);
    EXPECT_EQ(order, "new,old");
    // The same registers are passed down the chain, so the value set by the old handler reaches
    // the first caller.
    EXPECT_EQ(r.al(), 3);
}

TEST(Vectors, DosPutsBackBreakAndCriticalVectorsAndDropsTheProgramsHandlers) {
    TestMachine t;
    pc::Interrupts& ints = t.machine.interrupts();
    machine::FarPtr v23 = ints.get_vector(0x23), v24 = ints.get_vector(0x24), v1b = ints.get_vector(0x1B);
    size_t handlers = ints.handler_count();
    auto program = [](machine::Machine& m, int, char**) {
        m.interrupts().disable();
        m.interrupts().set_vector(0x23, m.interrupts().add_handler([](machine::Regs&) {}));
        m.interrupts().set_vector(0x24, m.interrupts().add_handler([](machine::Regs&) {}));
        return 0;  // leaves both hooked and interrupts off
    };
    pc::ProgramEnd end;
    EXPECT_EQ(pc::run_program(t.machine, program, {}, &end), 0);
    // The end record keeps the state the program left, interrupts off and vectors hooked, while
    // the checks on ints below see the state after DOS has cleaned up.
    EXPECT_FALSE(end.interrupts_enabled);
    EXPECT_FALSE(machine::same_address(end.vectors[0x24], v24));
    EXPECT_TRUE(machine::same_address(ints.get_vector(0x23), v23));
    EXPECT_TRUE(machine::same_address(ints.get_vector(0x24), v24));
    EXPECT_TRUE(machine::same_address(ints.get_vector(0x1B), v1b));
    // Both handlers the program added are gone, so the count is back to what it was before the
    // run.
    EXPECT_EQ(ints.handler_count(), handlers);
    EXPECT_TRUE(ints.enabled());
}

TEST(Vectors, DefaultBreakHandlerEndsTheProgramWithCaret) {
    TestMachine t;
    t.frontend.type_on_wait_key(machine::k_key_ctrl_c);
    auto program = [](machine::Machine& m, int, char**) {
        machine::console_read_key(m);
        return 0;
    };
    // The program itself would return 0, so 1 shows that the break handler ended it during the key
    // read.
    EXPECT_EQ(pc::run_program(t.machine, program, {}), 1);
    EXPECT_EQ(t.frontend.output, "^C\n");
}

TEST(Vectors, HandlerAddressesStayUniqueOverManyPrograms) {
    TestMachine t;
    machine::FarPtr break_handler = t.machine.interrupts().get_vector(0x23);
    auto program = [](machine::Machine& m, int, char**) {
        static int n;
        for (int i = 0; i < 10; ++i) m.interrupts().add_handler([](machine::Regs&) { ++n; });
        return 0;
    };
    // 5000 handlers are added and dropped in all. If their addresses came round again, one could
    // take the place of DOS's break handler, which must still be registered and working
    // afterwards.
    for (int i = 0; i < 500; ++i) pc::run_program(t.machine, program, {});
    EXPECT_TRUE(t.machine.interrupts().has_handler(break_handler));
    t.frontend.type_on_wait_key(machine::k_key_ctrl_c);
    auto reader = [](machine::Machine& m, int, char**) {
        machine::console_read_key(m);
        return 0;
    };
    EXPECT_EQ(pc::run_program(t.machine, reader, {}), 1);  // DOS's own handler is still the one there
}

}  // namespace
