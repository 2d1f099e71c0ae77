// Any bytes as CONFIG.SYS or AUTOEXEC.BAT (the first byte chooses): the
// edit either leaves the file as it was or keeps all of it but one run of
// bytes, and ends it with the new load line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "install/install.h"
#include "support/test_machine.h"

namespace {

using namespace install;

int g_config = 1;

int edit_main(machine::Machine& machine, int, char**) {
    Install in(machine);
    in.state.start_drive = 0;
    in.state.copy_buffer = static_cast<char*>(machine.heap().malloc(k_copy_buffer_bytes));
    std::strcpy(in.state.dest_path, "C:\\QUAVOX");
    split_destination(in, in.state.dest_path);
    machine::dos_select_drive(machine, 2);
    edit_startup_file(in, g_config);
    place_staged_file(in);
    return 0;
}

size_t common_prefix(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

size_t common_suffix(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    g_config = data[0] & 1;
    const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* name = g_config ? "CONFIG.SYS" : "AUTOEXEC.BAT";
    const std::string line = std::string(g_config ? "device=C:\\QUAVOX\\QUAVOX.SYS " : "C:\\QUAVOX\\QUAVOX.COM ") +
                             "LPT1 IRQ7 VOICES4   PITCH\r\n";

    // One machine for the whole run; each input gets a fresh front end and
    // a C: that holds only its start-up file and the destination folder.
    // Both drives are held in memory.
    static support::TestMachine t;
    static std::shared_ptr<pc::MemoryDrive> a = t.mount_memory(0);
    static std::shared_ptr<pc::MemoryDrive> c = t.mount_memory(2);
    static bool made = false;
    if (!made) {
        a->put_file("QUAVOX.SYS", "s");
        a->put_file("QUAVOX.COM", "c");
        made = true;
    }
    c->clear();
    c->put_folder("QUAVOX");
    c->put_file(name, before);
    t.frontend.start_afresh();
    machine::dos_select_drive(t.machine, 0);
    t.frontend.type_on_wait("1\r");
    int code = pc::run_program(t.machine, edit_main, {});
    std::string after;
    if (!c->get_file(name, after)) __builtin_trap();

    if (code != 0) {
        if (code != 1 || before.size() <= size_t(k_startup_file_max_bytes) || after != before) __builtin_trap();
        return 0;
    }
    if (before.size() > size_t(k_startup_file_max_bytes)) __builtin_trap();
    if (after.size() < line.size() || after.compare(after.size() - line.size(), line.size(), line) != 0)
        __builtin_trap();
    std::string content = before;
    if (!content.empty() && content.back() == '\x1A') content.pop_back();
    std::string kept = after.substr(0, after.size() - line.size());
    // A line end may have been added to close the last line kept.
    if (kept.size() >= 2 && kept.compare(kept.size() - 2, 2, "\r\n") == 0 &&
        common_prefix(content, kept) + common_suffix(content, kept) < kept.size())
        kept.resize(kept.size() - 2);
    if (kept.size() > content.size()) __builtin_trap();
    size_t prefix = common_prefix(content, kept);
    size_t suffix = common_suffix(content, kept);
    if (prefix + suffix < kept.size()) __builtin_trap();  // more than one run of bytes went
    return 0;
}
