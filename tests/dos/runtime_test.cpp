// The runtime on the real target: start-up, arguments, formatted output,
// DOS memory after start-up, the heap's end and exit codes, in DOSBox.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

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

// What RTCHECK prints and ends with for a command tail.
struct RuntimeCase {
    const char* name;
    const char* arguments;
    const char* output;
    int exit_code;
};

void PrintTo(const RuntimeCase& c, std::ostream* os) { *os << c.name; }

const RuntimeCase k_runtime_cases[] = {
    // The command tail split into arguments, quotes and blanks as DOS programs take them.
    {"splits_the_command_tail", "args  a \"b c\"  d\"\"e", "[a]\r\n[b c]\r\n[de]\r\n3\r\n", 0},
    // Memory given back at start-up, so that DOS blocks serve the program.
    {"gives_memory_back_for_dos_blocks", "memory", "block holds freed\r\n", 0},
    {"an_exhausted_heap_ends_with_a_message", "heap", "Not enough memory\r\n", 1},
};

class DosRuntimeCases : public dostest::NeedsDosBuildWithParam<RuntimeCase> {};

TEST_P(DosRuntimeCases, PrintsAndEndsAsExpected) {
    const RuntimeCase& c = GetParam();
    dostest::DosBoxResult r = run_check(c.arguments);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.exit_code, c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Cases, DosRuntimeCases, ::testing::ValuesIn(k_runtime_cases),
                         [](const ::testing::TestParamInfo<RuntimeCase>& p) { return std::string(p.param.name); });

TEST_F(DosRuntime, FormatsAsTheHostDoes) {
    dostest::DosBoxResult r = run_check("format");
    char expected[128];
    std::snprintf(expected, sizeof expected, "%5d|%-5d|%05d|%x|%X|%lu|%ld|%c|%-4s|%4s|\r\n", 42, -7, -42, 0xBEEFu, 0xABCu,
                  4000000000ul, -2000000000l, 'q', "ab", "cd");
    EXPECT_EQ(r.output, expected);
}

TEST_F(DosRuntime, ExitCodesReachTheBatchFile) {
    for (const char* code : {"0", "7", "255"}) {
        EXPECT_EQ(run_check(std::string("exit ") + code).exit_code, std::stoi(code));
    }
}

}  // namespace
