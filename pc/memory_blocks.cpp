/*
 * Keeps the arena's blocks in a map ordered by segment and stores no free list: free space is
 * whatever lies between neighbouring blocks, found by walking the map. Releasing a block just
 * erases its entry, so adjacent free runs join by themselves.
 */
#include "pc/memory_blocks.h"

#include <algorithm>

#include "machine/dos.h"
#include "pc/machine.h"

namespace pc {

MemoryBlocks::MemoryBlocks(uint16_t first_segment, uint16_t end_segment)
    : first_(first_segment), end_(end_segment) {}

// First fit, lowest gap first. With an arena of 0x0800..0xA000 and one block of 0x1000 at 0x0800,
// the cursor moves to 0x1800 and the last gap is 0x8800. A request for 0 paragraphs never fits, so
// it returns 0 and reports the largest gap.
uint16_t MemoryBlocks::allocate(uint16_t paragraphs, int owner, uint16_t* largest_free) {
    uint32_t cursor = first_;
    uint32_t largest = 0;
    auto try_gap = [&](uint32_t gap_end) -> bool {
        uint32_t gap = gap_end > cursor ? gap_end - cursor : 0;
        largest = std::max(largest, gap);
        return paragraphs > 0 && gap >= paragraphs;
    };
    for (const auto& [seg, block] : blocks_) {
        if (try_gap(seg)) {
            blocks_[uint16_t(cursor)] = Block{paragraphs, owner};
            return uint16_t(cursor);
        }
        cursor = uint32_t(seg) + block.paragraphs;
    }
    if (try_gap(end_)) {
        blocks_[uint16_t(cursor)] = Block{paragraphs, owner};
        return uint16_t(cursor);
    }
    if (largest_free) *largest_free = uint16_t(std::min<uint32_t>(largest, 0xFFFF));
    return 0;
}

// Only a block's exact first segment matches; one inside a block returns 0.
int MemoryBlocks::release(uint16_t segment) {
    return blocks_.erase(segment) ? 1 : 0;
}

// Never moves the block: it may grow only up to the next block or the arena's end, and a refused
// resize leaves its size as it was.
int MemoryBlocks::resize(uint16_t segment, uint16_t paragraphs) {
    auto it = blocks_.find(segment);
    if (it == blocks_.end()) return 0;
    auto next = std::next(it);
    uint32_t limit = next == blocks_.end() ? end_ : next->first;
    if (uint32_t(segment) + paragraphs > limit) return 0;
    it->second.paragraphs = paragraphs;
    return 1;
}

uint16_t MemoryBlocks::largest_free() const {
    uint32_t cursor = first_, largest = 0;
    for (const auto& [seg, block] : blocks_) {
        largest = std::max(largest, seg > cursor ? seg - cursor : 0u);
        cursor = uint32_t(seg) + block.paragraphs;
    }
    largest = std::max(largest, end_ > cursor ? end_ - cursor : 0u);
    return uint16_t(std::min<uint32_t>(largest, 0xFFFF));
}

uint32_t MemoryBlocks::block_paragraphs(uint16_t segment) const {
    auto it = blocks_.find(segment);
    return it == blocks_.end() ? 0 : it->second.paragraphs;
}

void MemoryBlocks::release_owned_by(int owner) {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (it->second.owner == owner) it = blocks_.erase(it);
        else ++it;
    }
}

}  // namespace pc

namespace machine {

// The owner depends on whether a program is running now, which decides if the block goes at that
// program's end.
uint16_t dos_allocate_memory(Machine& m, uint16_t paragraphs) {
    return m.blocks().allocate(paragraphs, m.block_owner());
}

int dos_free_memory(Machine& m, uint16_t segment) { return m.blocks().release(segment); }

}  // namespace machine
