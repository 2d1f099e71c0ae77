// Any keys typed after F1: the path entry of listen must keep its text and
// the directory it reads back inside their buffers, report every failure
// with a known code, and never leave the drive it names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "listen/listen.h"
#include "support/test_machine.h"

namespace {

using namespace listen;

const pc::MemoryDrive* g_c = nullptr;

int path_entry_main(machine::Machine& machine, int, char**) {
    Listen l(machine);
    // The handlers listen has while its screen is up: Ctrl-C and Ctrl-Break
    // only ask it to quit, critical errors become status codes.
    machine::FarPtr quit = machine.interrupts().add_handler([&l](machine::Regs& r) { on_quit_interrupt(l, r); });
    machine::FarPtr critical = machine.interrupts().add_handler([&l](machine::Regs& r) { on_critical_error(l, r); });
    machine.interrupts().set_vector(0x23, quit);
    machine.interrupts().set_vector(0x1B, quit);
    machine.interrupts().set_vector(0x24, critical);
    machine::screen_set_video_mode(machine, 3);
    l.current_drive = l.previous_drive = 3;

    char out[k_dir_bytes + 16];
    std::memset(out, 0x7E, sizeof out);
    int result = read_path(l, 31, 20, out);
    if (out[k_dir_bytes] != 0x7E) __builtin_trap();  // nothing written past the buffer
    if (result == 1) {
        size_t n = strnlen(out, k_dir_bytes);
        if (n >= size_t(k_dir_bytes) || n < 3 || out[1] != ':' || out[2] != '\\' || out[n - 1] != '\\')
            __builtin_trap();
        if (out[0] - 'A' != machine::dos_default_drive(machine) || l.current_drive != out[0] - 'A' + 1) __builtin_trap();
        if (out[0] == 'C') {
            std::string dir(out, n > 3 ? n - 1 : n);
            std::string host = machine.dos().host_path(dir);
            if (host.empty() || host.rfind(g_c->root().string(), 0) != 0) __builtin_trap();
        }
        if (l.error_shown != 0) __builtin_trap();
    } else if (result == 0) {
        int e = l.error_shown;
        if (e != 0 && e != 1 && e != 10 && e != 11) __builtin_trap();
        if (l.critical_error != 0) __builtin_trap();  // reported, so cleared
    } else {
        __builtin_trap();
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One machine for the whole run, its drives (in memory) laid out once;
    // each input types on a fresh front end from C:'s root.
    static support::TestMachine t;
    static std::shared_ptr<pc::MemoryDrive> c = t.mount_memory(2);
    static bool made = false;
    if (!made) {
        c->put_folder("SOUNDS/DEEP/DEEPER");
        c->put_folder("a long folder name");
        c->put_file("SOUNDS/A.QV1", "x");
        t.mount_memory(3)->set_present(false);  // D: has no disk in it
        pc::DriveConfig read_only;
        read_only.read_only = true;
        t.mount_memory(4, read_only);
        made = true;
    }
    g_c = c.get();
    if (size > 4096) return 0;

    t.frontend.start_afresh();
    machine::dos_select_drive(t.machine, 4);
    if (!machine::dos_change_directory(t.machine, "E:\\")) __builtin_trap();
    machine::dos_select_drive(t.machine, 2);
    if (!machine::dos_change_directory(t.machine, "C:\\")) __builtin_trap();
    // A 0 and the byte after it are an extended key and its scan code.
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size) t.frontend.type_on_wait_extended(data[++i]);
        else t.frontend.type_on_wait_key(data[i]);
    }
    t.frontend.type_on_wait_key(13);
    t.frontend.type_on_wait_key(27);
    if (pc::run_program(t.machine, path_entry_main, {}) != 0) __builtin_trap();
    return 0;
}
