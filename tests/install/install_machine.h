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

inline int count_of(std::string_view text, std::string_view part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// "" when every part occurs in text in the order given; otherwise the first
// part that does not.
inline std::string first_missing_in_order(std::string_view text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const std::string& part : parts) {
        size_t at = text.find(part, from);
        if (at == std::string_view::npos) return part;
        from = at + part.size();
    }
    return "";
}

inline int clear_count(const support::ScriptedFrontend& frontend) {
    int n = 0;
    for (pc::ScreenEvent e : frontend.events) n += e == pc::ScreenEvent::cleared;
    return n;
}

}  // namespace install_test
