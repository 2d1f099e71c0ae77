/*
 * Checks volume when it runs with an argument: the text becomes a sixteen-bit number, a number
 * from 0 to 15 becomes a driver level, and the program ends without entering its key loop. Each
 * run gets a VolumeMachine of its own, so the trace holds that run's calls alone. The driver is
 * there only after load_unit, which the last test leaves out to get the not-loaded message.
 */
#include <gtest/gtest.h>

#include "volume_machine.h"

namespace {

using namespace volume;

using volume_test::VolumeMachine;
using Calls = std::vector<std::string>;

// Compared with the whole output, so the empty first line, the indent and the final line end count
// too.
constexpr const char* k_range_lines = "\nERROR - Invalid volume setting\n        (volume must be 0 - 15)\n";

TEST(ReadLevel, ConvertsAsTheCLibraryDoesIntoSixteenBits) {
    // Only the low sixteen bits are kept, as a signed number: 65541 - 65536 gives 5. The twenty
    // nines give -1, since 10^20 is a multiple of 65536.
    struct Case {
        const char* text;
        int16_t value;
    } cases[] = {
        {"0", 0},
        {"15", 15},
        {"007", 7},
        {"abc", 0},
        {"", 0},
        {"7x", 7},
        {"12 13", 12},
        {"+3", 3},
        {"-1", -1},
        {" \t 12", 12},
        {"\n5", 0},  // only blanks and tabs are skipped
        {"+-3", 0},
        {"- 3", 0},
        {"32767", 32767},
        {"32768", -32768},
        {"65536", 0},
        {"65541", 5},
        {"-65535", 1},
        {"99999999999999999999", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(read_level(c.text), c.value) << '"' << c.text << '"';
}

TEST(CommandLine, SetsTheLevelOrPrintsTheRangeLines) {
    // With engaged at 0 the level goes out between switching the output on and off; at 1 set_level
    // stands alone. 32768 is refused because it reads as -32768.
    struct Case {
        std::vector<std::string> args;
        int engaged;
        Calls calls;
        const char* output;
    } cases[] = {
        {{"15"}, 0, {"enable_output 1", "set_level 127", "enable_output 0"}, ""},
        {{"0"}, 0, {"enable_output 1", "set_level 0", "enable_output 0"}, ""},
        {{"5"}, 0, {"enable_output 1", "set_level 20", "enable_output 0"}, ""},
        {{"5"}, 1, {"set_level 20"}, ""},
        {{"abc"}, 0, {"enable_output 1", "set_level 0", "enable_output 0"}, ""},
        {{"7x"}, 0, {"enable_output 1", "set_level 30", "enable_output 0"}, ""},
        {{"+3"}, 1, {"set_level 11"}, ""},
        {{"65541"}, 1, {"set_level 20"}, ""},
        {{"9", "16"}, 1, {"set_level 43"}, ""},  // only the first argument counts
        {{"16"}, 0, {}, k_range_lines},
        {{"-1"}, 0, {}, k_range_lines},
        {{"16"}, 1, {}, k_range_lines},
        {{"32768"}, 0, {}, k_range_lines},
    };
    for (const Case& c : cases) {
        VolumeMachine b;
        b.load_unit(64, c.engaged);
        // A refused number still ends with exit code 0; only the output tells it apart.
        EXPECT_EQ(b.run(c.args), 0) << c.args[0];
        EXPECT_EQ(b.calls(), c.calls) << c.args[0];
        EXPECT_EQ(b.frontend.output, c.output) << c.args[0];
    }
}

TEST(CommandLine, LeavesScreenVectorAndVideoModeAlone) {
    VolumeMachine b(7);
    b.load_unit(64, 0);
    machine::FarPtr break_vector = b.machine.interrupts().get_vector(0x23);
    EXPECT_EQ(b.run({"12"}), 0);
    EXPECT_TRUE(b.frontend.events.empty());
    EXPECT_EQ(b.machine.screen().video_mode(), 7);
    EXPECT_TRUE(machine::same_address(b.end.vectors[0x23], break_vector));
    EXPECT_EQ(b.status().level(), 71);
}

TEST(StartUp, WithoutTheDriverPrintsTheMessageAndEndsWithOne) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"5"}, std::vector<std::string>{}}) {
        VolumeMachine b(7);
        b.keys({machine::k_key_esc});
        EXPECT_EQ(b.run(args), 1);
        EXPECT_EQ(b.frontend.output, "\nQUAVOX.SYS or QUAVOX.COM is not loaded\n");
        EXPECT_EQ(b.machine.screen().video_mode(), 7);
        EXPECT_EQ(b.frontend.waits, 0);  // no key was read
    }
}

}  // namespace
