#pragma once
// A machine for the installer's tests: the distribution diskette as A:
// (the current drive, as when install is started from it), a hard disk as
// C:, keys typed only when the program waits for them, and helpers to read
// what the installer printed.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "install/entry.h"
#include "install/install.h"
#include "support/test_machine.h"
#include "support/text_search.h"

namespace install_test {

using namespace install;

// Names each row of a table of cases after its `name`, for gtest's listing.
struct CaseName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& row) const {
        return std::string(row.param.name);
    }
};

struct InstallMachine {
    explicit InstallMachine(const pc::MachineConfig& config = {}) : t(config) {
        machine::dos_select_drive(t.machine, 0);
    }

    // Everything typed goes in at once: lines end with "\r", single keys are
    // bytes. The program sees each only when it waits, so its flushes of the
    // keyboard keep them.
    int run(std::string_view typed) {
        t.frontend.type_on_wait(typed);
        return pc::run_program(t.machine, install::install_main, {}, &end);
    }
    const std::string& output() const { return t.frontend.output; }

    support::TestMachine t;
    pc::ProgramEnd end;  // of the last run
    support::TempFolder& a = t.mount_temp(0);
    support::TempFolder& c = t.mount_temp(2);
};

using support::count_of;
using support::first_missing_in_order;

inline int clear_count(const support::ScriptedFrontend& frontend) {
    int n = 0;
    for (pc::ScreenEvent e : frontend.events) n += e == pc::ScreenEvent::cleared;
    return n;
}

}  // namespace install_test
