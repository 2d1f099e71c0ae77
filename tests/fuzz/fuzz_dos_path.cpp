// Any text as a directory typed by a user: the directory normalisation of
// listen, and DOS's own path services, must stay inside their buffers and
// inside the drive.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "listen/listen.h"
#include "support/test_machine.h"

using namespace listen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One machine for the whole run, its drive (in memory) laid out once;
    // each input starts at the root.
    static support::TestMachine t;
    static std::shared_ptr<pc::MemoryDrive> drive = t.mount_memory(2);
    static bool made = false;
    if (!made) {
        drive->put_folder("SOUNDS/DEEP");
        drive->put_file("SOUNDS/A.QV1", "x");
        drive->put_folder("a long folder name");
        made = true;
    }
    if (size >= k_dir_bytes) return 0;  // listen refuses longer directory arguments
    char text[k_dir_bytes] = {};
    std::memcpy(text, data, size);
    normalize_path(text);

    if (!machine::dos_change_directory(t.machine, "C:\\")) __builtin_trap();
    if (machine::dos_change_directory(t.machine, text)) {
        char cwd[64];
        if (!machine::dos_current_directory(t.machine, 0, cwd)) __builtin_trap();
        std::string host = t.machine.dos().host_path(std::string("C:\\") + cwd);
        if (host.rfind(drive->root().string(), 0) != 0) __builtin_trap();  // never outside the drive
    }
    return 0;
}
