#include "dos/quavox/resident_copy.h"

#include "dos/quavox/load.h"
#include "realpc/real_machine.h"
#include "soundunit/core/layout.h"

namespace quavox {

namespace {

// A memory block's header (a paragraph before the block): 'M', or 'Z' for
// the last; the owner's program segment (0: free); the size in paragraphs.
constexpr uint16_t k_block_kind = 0;
constexpr uint16_t k_block_owner = 1;
constexpr uint16_t k_block_paragraphs = 3;
// A bound on the walk, should the chain be broken.
constexpr int k_blocks_max = 4096;
// E lies in the first few hundred bytes of either form's image: after
// the program segment prefix and the start-up jump of QUAVOX.COM, after
// the device header and its routines of QUAVOX.SYS.
constexpr uint16_t k_entry_search_bytes = 1024;
constexpr uint8_t k_short_jump = 0xEB;

// The short jump over the layout and the signature after it: a driver's
// entry, laid out at load. Nothing else in memory begins so.
bool is_entry(machine::Machine& m, machine::FarPtr at) {
    if (machine::far_read8(m, at) != k_short_jump ||
        machine::far_read8(m, machine::far_add(at, 1)) != uint8_t(soundunit::k_entry_code - 2))
        return false;
    return driver_loaded(m, at);
}

// DOS function 52h: the segment of the first memory block's header, in
// the word before the list it gives.
uint16_t first_block_header(machine::Machine& m) {
    dosrt::IntRegs r;
    r.ax = 0x5200;
    dosrt_int21(&r);
    return machine::far_read16(m, machine::FarPtr{r.es, uint16_t(r.bx - 2)});
}

// A resident copy in DOS's memory blocks: in one that a program other
// than this one owns.
machine::FarPtr copy_in_memory(machine::Machine& m) {
    uint16_t header = first_block_header(m);
    for (int i = 0; i < k_blocks_max; ++i) {
        uint8_t kind = machine::far_read8(m, machine::FarPtr{header, k_block_kind});
        if (kind != 'M' && kind != 'Z') break;
        uint16_t owner = machine::far_read16(m, machine::FarPtr{header, k_block_owner});
        uint16_t paragraphs = machine::far_read16(m, machine::FarPtr{header, k_block_paragraphs});
        uint16_t block = uint16_t(header + 1);
        uint32_t bytes = uint32_t(paragraphs) * 16;
        if (owner != 0 && owner != dosrt_psp_segment) {
            uint32_t end = bytes < k_entry_search_bytes ? bytes : k_entry_search_bytes;
            for (uint32_t off = 0; off + soundunit::k_entry_code <= end; ++off) {
                machine::FarPtr at{block, uint16_t(off)};
                if (is_entry(m, at)) return at;
            }
        }
        if (kind == 'Z') break;
        header = uint16_t(block + paragraphs);
    }
    return machine::FarPtr{};
}

}  // namespace

machine::FarPtr resident_copy(machine::Machine& m, bool& through_vector) {
    machine::FarPtr entry = machine::get_vector(m, soundunit::k_unit_interrupt);
    through_vector = driver_loaded(m, entry);
    if (through_vector) return entry;
    return copy_in_memory(m);
}

}  // namespace quavox
