// Text-mode standard output: formatted text of any length comes out whole
// through the program's heap; only with no room there is it cut.
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

TEST(ConsolePrint, LongTextWholeThroughTheHeapAndCutOnlyWithoutRoom) {
    const std::string long_text(3000, 'q');
    struct Case {
        const char* name;
        long heap_allocations;  // how many may succeed; negative: all
        std::string shown;
    };
    const Case cases[] = {
        {"heap room", -1, long_text + "!\n"},
        {"no heap room", 0, long_text.substr(0, 511)},
    };
    for (const Case& c : cases) {
        support::TestMachine t;
        t.machine.heap().fail_after(c.heap_allocations);
        machine::console_print(t.machine, "%s!\n", long_text.c_str());
        EXPECT_EQ(t.frontend.output, c.shown) << c.name;
        EXPECT_EQ(t.machine.heap().used_bytes(), 0u) << c.name;  // the block is given back
    }
}

TEST(ConsolePrint, ShortTextTakesNoHeap) {
    support::TestMachine t;
    t.machine.heap().fail_after(0);
    machine::console_print(t.machine, "%s %d\n", std::string(500, 's').c_str(), 7);
    EXPECT_EQ(t.frontend.output, std::string(500, 's') + " 7\n");
}

}  // namespace
