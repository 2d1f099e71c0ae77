#pragma once
#include <cstdint>
#include <map>

namespace pc {

// Who owns a block: resident blocks (the driver loaded at boot) stay when a
// program ends; DOS takes a program's back.
constexpr int k_resident_owner = 0;
constexpr int k_program_owner = 1;

// DOS memory blocks (functions 48h, 49h, 4Ah) carved out of conventional
// memory in paragraphs of 16 bytes. Each block is owned by the program that
// asked for it, and DOS takes a program's blocks back when it ends.
class MemoryBlocks {
public:
    MemoryBlocks(uint16_t first_segment, uint16_t end_segment);

    // The segment of a new block of owner's, or 0 when no free run is large
    // enough; then *largest_free tells the most that could be had.
    uint16_t allocate(uint16_t paragraphs, int owner, uint16_t* largest_free = nullptr);
    int release(uint16_t segment);                     // 1, or 0 for no such block
    int resize(uint16_t segment, uint16_t paragraphs);  // 1, or 0
    uint16_t largest_free() const;
    uint32_t block_paragraphs(uint16_t segment) const;  // 0 for no such block

    void release_owned_by(int owner);

private:
    struct Block {
        uint16_t paragraphs;
        int owner;
    };
    uint16_t first_, end_;
    std::map<uint16_t, Block> blocks_;  // by segment
};

}  // namespace pc
