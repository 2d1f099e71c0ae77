// The runtime on the real target: start-up, arguments, formatted output,
// DOS memory after start-up, the heap's end and exit codes, in DOSBox.
#include <gtest/gtest.h>

#include "dosbox.h"

namespace {

dostest::DosBoxResult run_check(const std::string& arguments) {
    dostest::DosBoxRun run;
    run.program = (dostest::dos_test_bin_dir() / "RTCHECK.EXE").string();
    run.arguments = arguments;
    dostest::DosBoxResult r = dostest::run_in_dosbox(run);
    EXPECT_TRUE(r.finished) << r.problem;
    return r;
}

using DosRuntime = dostest::NeedsDosBuild;

TEST_F(DosRuntime, SplitsTheCommandTailIntoArguments) {
    dostest::DosBoxResult r = run_check("args  a \"b c\"  d\"\"e");
    EXPECT_EQ(r.output, "[a]\r\n[b c]\r\n[de]\r\n3\r\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(DosRuntime, FormatsAsTheHostDoes) {
    dostest::DosBoxResult r = run_check("format");
    char expected[128];
    std::snprintf(expected, sizeof expected, "%5d|%-5d|%05d|%x|%X|%lu|%ld|%c|%-4s|%4s|\r\n", 42, -7, -42, 0xBEEFu, 0xABCu,
                  4000000000ul, -2000000000l, 'q', "ab", "cd");
    EXPECT_EQ(r.output, expected);
}

TEST_F(DosRuntime, GivesMemoryBackSoThatDosBlocksServeTheProgram) {
    dostest::DosBoxResult r = run_check("memory");
    EXPECT_EQ(r.output, "block holds freed\r\n");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(DosRuntime, AnExhaustedHeapEndsTheProgramWithAMessage) {
    dostest::DosBoxResult r = run_check("heap");
    EXPECT_EQ(r.output, "Not enough memory\r\n");
    EXPECT_EQ(r.exit_code, 1);
}

TEST_F(DosRuntime, ExitCodesReachTheBatchFile) {
    for (const char* code : {"0", "7", "255"}) {
        EXPECT_EQ(run_check(std::string("exit ") + code).exit_code, std::stoi(code));
    }
}

}  // namespace
