// Any bytes as INSTALL.DAT: the list read into its one buffer must stay
// inside it, and every kept line must be what the copy can take.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "install/install.h"
#include "support/test_machine.h"

namespace {

using namespace install;

int read_list_main(machine::Machine& machine, int, char**) {
    Install in(machine);
    in.state.start_drive = 0;
    in.file_list = static_cast<char*>(machine.heap().malloc(k_file_list_bytes));
    if (!in.file_list) __builtin_trap();
    read_install_list(in);  // a list that is too large ends the program here

    size_t used = 0;
    const char* entry = in.file_list;
    for (unsigned i = 0; i < in.entry_count; ++i) {
        size_t chars = strnlen(entry, size_t(k_file_list_bytes) - used);
        if (chars == 0 || chars > size_t(k_list_piece_chars)) __builtin_trap();
        used += chars + 1;
        if (used > size_t(k_file_list_bytes) - 1) __builtin_trap();
        for (size_t c = 0; c < chars; ++c) {
            char ch = entry[c];
            if (ch == ' ' || ch == '\r' || ch == '\n' || (ch >= 'a' && ch <= 'z')) __builtin_trap();
        }
        if (entry[0] != '[') {
            char dir[k_install_path_bytes];
            directory_part(entry, dir);
            if (std::strlen(dir) >= size_t(k_install_path_bytes)) __builtin_trap();
            name_stays_inside(entry);
        }
        entry += chars + 1;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One machine for the whole run: each program run gives its memory and
    // files back, and its output is taken afresh. A: is held in memory.
    static support::TestMachine t;
    static std::shared_ptr<pc::MemoryDrive> drive = t.mount_memory(0, [] {
        pc::DriveConfig drive;
        drive.read_only = true;
        return drive;
    }());
    static bool selected = machine::dos_select_drive(t.machine, 0) > 0;
    if (!selected) __builtin_trap();
    drive->put_file("INSTALL.DAT", std::string(reinterpret_cast<const char*>(data), size));

    t.frontend.output.clear();
    int code = pc::run_program(t.machine, read_list_main, {});
    if (code != 0 && code != 1) __builtin_trap();
    if (code == 1 && t.frontend.output != "\n INSTALL.DAT too large . . .") __builtin_trap();
    return 0;
}
