// Any bytes as a sound file: the header peek of the information view and the
// loader that puts a file into memory for the driver must cope with all of it,
// across the 16 KB pieces it reads and the 64 KB boundaries of the block
// (tests/fuzz/sound_file.flags lets inputs grow past them).
#include <cstddef>
#include <cstdint>
#include <string>

#include "listen/listen.h"
#include "support/test_machine.h"

namespace {

using namespace listen;

// One machine for the whole run: building a PC costs more than most inputs.
// Each input leaves it as it found it (the image is given back). C: is held
// in memory, so an input never goes through the host's file system.
struct SoundMachine {
    SoundMachine() : drive(t.mount_memory(2)) {}
    support::TestMachine t;
    std::shared_ptr<pc::MemoryDrive> drive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SoundMachine bench;
    support::TestMachine& t = bench.t;
    bench.drive->put_file("FUZZ.QV1", std::string(reinterpret_cast<const char*>(data), size));
    Listen l(t.machine);

    SoundEntry entry{};
    read_header_info(l, "C:\\FUZZ.QV1", &entry);
    machine::FarPtr image = load_sound(l, "C:\\FUZZ.QV1");
    if (!machine::is_null(image)) {
        driver::SoundHeader header = driver::read_sound_header(t.machine, image);
        // What the driver is handed must lie inside the block that was read.
        uint32_t block_bytes = t.machine.blocks().block_paragraphs(image.seg) * 16;
        if (header.length > int32_t(block_bytes)) __builtin_trap();
        t.machine.blocks().release(image.seg);
    }
    return 0;
}
