// The text screen on both machines: the same operations leave the same
// characters and colours in video memory and the cursor in the same place.
#include <gtest/gtest.h>

#include <string>

#include "dosbox.h"
#include "programs/screen_script.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

std::string emulated_screen() {
    support::TestMachine t;
    draw_screen_script(t.machine);
    std::string cells;
    for (int row = 1; row <= machine::k_screen_rows; ++row) {
        for (int col = 1; col <= machine::k_screen_cols; ++col) {
            cells += char(t.machine.screen().char_at(row, col));
            cells += char(t.machine.screen().attr_at(row, col));
        }
    }
    cells += char(t.machine.screen().cursor_row());
    cells += char(t.machine.screen().cursor_col());
    return cells;
}

// Where two screens first differ, as row and column, for the message.
std::string first_difference(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            if (i >= 4000) return "the cursor";
            return "row " + std::to_string(i / 160 + 1) + " column " + std::to_string(i % 160 / 2 + 1) +
                   (i % 2 ? " (colour)" : " (character)");
        }
    }
    return "the length";
}

using ScreenOnBothMachines = dostest::NeedsDosBuild;

TEST_F(ScreenOnBothMachines, SameCellsSameCursor) {
    support::TempFolder c;
    dostest::DosBoxRun dos;
    dos.program = (dostest::dos_test_bin_dir() / "SCREENCK.EXE").string();
    dos.arguments = "C:\\SCREEN.BIN";
    dos.c_folder = c.str();
    dostest::DosBoxResult on_dos = dostest::run_in_dosbox(dos);
    ASSERT_TRUE(on_dos.finished) << on_dos.problem;
    ASSERT_EQ(on_dos.exit_code, 0);
    std::string real = c.read_file("SCREEN.BIN");
    std::string emulated = emulated_screen();
    ASSERT_EQ(real.size(), 4002u);
    EXPECT_TRUE(real == emulated) << "first difference at " << first_difference(real, emulated);
}

}  // namespace
