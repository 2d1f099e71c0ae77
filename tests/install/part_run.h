#pragma once
// One piece of the installer run as a program, from the point where the flow
// calls it: the copy buffer allocated, the start drive noted, the destination
// taken (a hard disk's made the current drive and directory). Fatal errors
// end the run with their exit code, as in the real one.
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "install_machine.h"

namespace install_test {

using PartBody = std::function<void(Install&)>;

struct PartRun {
    const char* destination;
    PartBody body;
};

inline PartRun*& current_part() {
    static PartRun* part = nullptr;
    return part;
}

inline int part_main(machine::Machine& machine, int, char**) {
    Install in(machine);
    InstallState& s = in.state;
    s.copy_buffer = static_cast<char*>(machine.heap().malloc(k_copy_buffer_bytes));
    s.start_drive = int16_t(machine::dos_default_drive(machine));
    std::strcpy(s.dest_path, current_part()->destination);
    split_destination(in, s.dest_path);
    if (is_hard_disk_destination(in)) {
        machine::dos_select_drive(machine, s.dest_drive);
        if (s.dest_dir[0] && !machine::dos_change_directory(machine, s.dest_dir)) {
            machine::dos_make_directory(machine, s.dest_dir);
            machine::dos_change_directory(machine, s.dest_dir);
        }
    }
    current_part()->body(in);
    return 0;
}

// Runs body with the keys typed as InstallMachine::run types them; gives the exit code.
inline int run_part(InstallMachine& m, const char* destination, std::string_view typed, PartBody body) {
    PartRun part{destination, std::move(body)};
    current_part() = &part;
    m.t.frontend.type_on_wait(typed);
    int code = pc::run_program(m.t.machine, part_main, {});
    current_part() = nullptr;
    return code;
}

inline bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace install_test
