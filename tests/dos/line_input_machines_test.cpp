// DOS's line input (0Ah) on both machines: a line typed with Tab and other
// control keys reaches the program byte for byte, and its echo, Backspace
// over it included, leaves the same screen (but for the echo of a control
// character, which DOSBox shows otherwise than DOS).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dosbox.h"
#include "key_script_run.h"
#include "programs/key_script.h"
#include "programs/line_script.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

void PrintTo(const TypedLine& c, std::ostream* os) { *os << c.name; }

namespace {

class LineInputOnBothMachines : public dostest::NeedsDosBuildWithParam<TypedLine> {};

TEST_P(LineInputOnBothMachines, SameBytesSameEcho) {
    const TypedLine& c = GetParam();
    int index = 0;  // LINECK's number for the line (the parameter is a copy)
    while (k_typed_lines[index].name != c.name) ++index;

    support::TestMachine t;
    for (const char* key = c.keys; *key; ++key) t.frontend.type_on_wait_key(uint8_t(*key));
    char line[256];
    typed_line_script(t.machine, line, sizeof line);
    std::string emulated_screen = dostest::screen_bytes(t.machine.screen());

    support::TempFolder drive;
    dostest::DosBoxRun dos;
    dos.program = dostest::dos_program("LINECK.EXE");
    dos.arguments = std::to_string(index) + " C:\\LINE.BIN";
    dos.c_folder = drive.str();
    dos.at_the_console = true;
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    ASSERT_EQ(on_dos.exit_code, 0);
    std::string kept = drive.read_file("LINE.BIN");
    ASSERT_GE(kept.size(), size_t(key_script::k_screen_bytes));

    EXPECT_EQ(kept.substr(key_script::k_screen_bytes), c.received);
    EXPECT_EQ(std::string(line), c.received);
    std::string dos_screen = kept.substr(0, key_script::k_screen_bytes);
    if (c.dosbox_echo_differs) {  // the rest of the screen still must agree
        constexpr size_t k_row_bytes = 160;
        dos_screen.replace(0, k_row_bytes, k_row_bytes, '\0');
        emulated_screen.replace(0, k_row_bytes, k_row_bytes, '\0');
    }
    EXPECT_EQ(dostest::screen_differences({dos_screen}, {emulated_screen}), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, LineInputOnBothMachines, ::testing::ValuesIn(k_typed_lines),
                         [](const ::testing::TestParamInfo<TypedLine>& p) { return std::string(p.param.name); });

}  // namespace
