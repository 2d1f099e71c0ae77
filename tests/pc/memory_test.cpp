/*
 * Checks how a machine hands out memory: paragraphs through MemoryBlocks, bytes under a limit
 * through Heap, and statics inside a running program's image. The block and heap tests take one
 * object through a sequence, so an expected figure often depends on the calls above it. Tests that
 * need a running program pass a lambda to pc::run_program, whose result is the lambda's return
 * value. The last test covers the printer port words in low memory and the flag bits each CPU
 * class lets a program change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/test_machine.h"

namespace {

using support::TestMachine;

TEST(MemoryBlocks, AllocateReleaseAndTheRefusal) {
    pc::MemoryBlocks blocks(0x1000, 0x2000);  // 4096 paragraphs
    uint16_t a = blocks.allocate(0x800, pc::k_program_owner);
    uint16_t b = blocks.allocate(0x400, pc::k_program_owner);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(a, 0x1000);
    EXPECT_EQ(b, 0x1800);
    uint16_t largest = 0;
    // Blocks a and b take 0xC00 of the 0x1000 paragraphs, so 0x400 remain from 0x1C00 up and 0x401
    // is one too many.
    EXPECT_EQ(blocks.allocate(0x401, pc::k_program_owner, &largest), 0);  // does not fit: refused, nothing taken
    EXPECT_EQ(largest, 0x400);
    EXPECT_EQ(blocks.largest_free(), 0x400);
    EXPECT_TRUE(blocks.release(a));
    EXPECT_FALSE(blocks.release(a));
    // Block b still lies between the gaps, 0x800 below it and 0x400 above, so they cannot join.
    EXPECT_EQ(blocks.largest_free(), 0x800);
    EXPECT_EQ(blocks.allocate(0x200, pc::k_program_owner), 0x1000);  // the first gap that fits
    EXPECT_EQ(blocks.block_paragraphs(0x1000), 0x200u);
}

TEST(MemoryBlocks, ResizeGrowsOnlyIntoFreeSpace) {
    pc::MemoryBlocks blocks(0x1000, 0x2000);
    uint16_t a = blocks.allocate(0x100, pc::k_program_owner);
    uint16_t b = blocks.allocate(0x100, pc::k_program_owner);
    EXPECT_FALSE(blocks.resize(a, 0x101));
    EXPECT_TRUE(blocks.resize(a, 0x80));
    // b starts at 0x1100, so 0xF00 paragraphs reach exactly to the end at 0x2000; the gap that
    // shrinking a left below b does not help it grow.
    EXPECT_TRUE(blocks.resize(b, 0xF00));
    EXPECT_FALSE(blocks.resize(b, 0xF01));
    // 0x1234 lies inside b, but no block starts there.
    EXPECT_FALSE(blocks.resize(0x1234, 1));
}

TEST(MemoryBlocks, EachBlockKeepsTheOwnerItWasGivenTo) {
    pc::MemoryBlocks blocks(0x1000, 0x2000);
    uint16_t resident = blocks.allocate(0x100, pc::k_resident_owner);
    uint16_t program = blocks.allocate(0x100, pc::k_program_owner);
    blocks.release_owned_by(pc::k_program_owner);
    EXPECT_EQ(blocks.block_paragraphs(resident), 0x100u);
    EXPECT_EQ(blocks.block_paragraphs(program), 0u);
}

TEST(MemoryBlocks, AProgramsBlocksGoBackWhenItEnds) {
    TestMachine t;
    uint16_t before = t.machine.blocks().largest_free();
    // Static, so that the lambda can set it without a capture and the test can read it after the
    // program has ended.
    static uint16_t seg;
    auto program = [](machine::Machine& m, int, char**) {
        seg = machine::dos_allocate_memory(m, 0x2000);  // 128 KB, more than one segment
        return seg ? 0 : 1;
    };
    EXPECT_EQ(pc::run_program(t.machine, program, {}), 0);
    EXPECT_EQ(t.machine.blocks().block_paragraphs(seg), 0u);
    EXPECT_EQ(t.machine.blocks().largest_free(), before);
}

TEST(MemoryBlocks, ConventionalMemorySizeBoundsTheArena) {
    pc::MachineConfig small;
    small.conventional_kb = 256;
    TestMachine t(small);
    uint32_t free_bytes = uint32_t(t.machine.blocks().largest_free()) * 16;
    EXPECT_LT(free_bytes, 256u * 1024);
    // One paragraph more than the largest free run must be refused.
    EXPECT_EQ(machine::dos_allocate_memory(t.machine, uint16_t(free_bytes / 16 + 1)), 0);
}

TEST(Heap, LimitAndFailureHook) {
    pc::Heap heap(1000);
    void* a = heap.malloc(600);
    ASSERT_NE(a, nullptr);
    // 600 + 401 passes the limit by one byte; 600 + 400 meets it exactly and is granted.
    EXPECT_EQ(heap.malloc(401), nullptr);
    void* b = heap.malloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heap.used_bytes(), 1000u);
    heap.free(a);
    EXPECT_EQ(heap.used_bytes(), 400u);
    heap.free(nullptr);  // as free(NULL): nothing
    EXPECT_EQ(heap.calloc(size_t(-1) / 2, 4), nullptr);  // overflow is refused
    auto* z = static_cast<unsigned char*>(heap.calloc(10, 10));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z[99], 0);

    // Two more allocations succeed, then each one fails until fail_after(-1) lifts the refusal,
    // although the limit still leaves room.
    heap.fail_after(2);
    EXPECT_NE(heap.malloc(1), nullptr);
    EXPECT_NE(heap.malloc(1), nullptr);
    EXPECT_EQ(heap.malloc(1), nullptr);
    EXPECT_EQ(heap.malloc(1), nullptr);
    heap.fail_after(-1);
    EXPECT_NE(heap.malloc(1), nullptr);
    heap.release_all();
    EXPECT_EQ(heap.used_bytes(), 0u);
}

// Enough blocks to make the heap's table grow, small and large, freed and
// made again in between: every block stays known with its size until it is
// freed, and no two blocks share a byte.
TEST(Heap, ManyBlocksFreedInAnyOrder) {
    pc::Heap heap(1 << 22);
    // Every seventh block has 250 to 549 bytes, the others 0 to 49. Block 50 has size 0 and must
    // still get a non-null pointer.
    auto size_of = [](size_t i) { return i % 7 == 0 ? 250 + i % 300 : i % 50; };
    std::vector<unsigned char*> blocks;
    size_t expected = 0;
    auto check = [&](size_t i) {
        for (size_t b = 0; b < size_of(i); ++b) ASSERT_EQ(blocks[i][b], uint8_t(i)) << "block " << i;
    };
    for (size_t i = 0; i < 3000; ++i) {
        blocks.push_back(static_cast<unsigned char*>(heap.malloc(size_of(i))));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), int(uint8_t(i)), size_of(i));
        expected += size_of(i);
        if (i % 3 == 2) {  // free one made earlier, leaving a hole to reuse
            size_t victim = i / 2;
            if (blocks[victim]) {
                check(victim);
                heap.free(blocks[victim]);
                expected -= size_of(victim);
                blocks[victim] = nullptr;
            }
        }
    }
    EXPECT_EQ(heap.used_bytes(), expected);
    // The test comes before the decrement, so the body sees 2999 down to 0 and the unsigned index
    // never has to go below zero.
    for (size_t i = blocks.size(); i-- > 0;) {
        if (!blocks[i]) continue;
        check(i);
        heap.free(blocks[i]);
        expected -= size_of(i);
        EXPECT_EQ(heap.used_bytes(), expected);
    }
    EXPECT_EQ(heap.used_bytes(), 0u);
}

// A double free, or a pointer the heap never gave, stops the program with a
// message at the faulty call instead of being passed over.
TEST(HeapDeathTest, FreeOfAnUnknownPointerAborts) {
    // In this style the child process starts the test binary afresh and runs this test up to the
    // fatal call, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pc::Heap heap(1000);
    void* a = heap.malloc(10);
    heap.free(a);
    EXPECT_DEATH(heap.free(a), "not a block of this heap");
    int not_ours = 0;
    EXPECT_DEATH(heap.free(&not_ours), "not a block of this heap");
}

TEST(ProgramStatic, LivesInTheProgramsImage) {
    TestMachine t;
    auto program = [](machine::Machine& m, int, char**) {
        machine::FarPtr a = m.program_static(100);
        machine::FarPtr b = m.program_static(10);
        if (is_null(a) || is_null(b) || a.seg != m.program_image_segment()) return 1;
        // If a starts on a paragraph, its 100 bytes end inside the seventh, so b can start no
        // earlier than 112 bytes on.
        if (linear(b) < linear(a) + 100 || linear(b) % 16) return 2;
        if (!is_null(m.program_static(0xFFFF))) return 3;  // more than the image holds
        return 0;
    };
    EXPECT_EQ(pc::run_program(t.machine, program, {}), 0);
    EXPECT_TRUE(is_null(t.machine.program_static(4)));  // no program running
}

TEST(BiosData, PrinterPortsAndTheFlagsProbe) {
    pc::MachineConfig config;
    config.printer_ports = {0x378, 0x278};
    TestMachine t(config);
    EXPECT_EQ(t.machine.memory().read16(0x408), 0x378);
    EXPECT_EQ(t.machine.memory().read16(0x40A), 0x278);
    EXPECT_EQ(t.machine.memory().read16(0x40C), 0);

    struct Case {
        pc::CpuClass cls;
        uint16_t after_clearing, after_setting;  // bits 12-15 after popf of 0x0000 and 0xF000
    };
    // The 8088 class reads all four bits as set whatever is loaded, the 286 class reads them as
    // clear, and the 386 class keeps bits 12 to 14 but not bit 15.
    const Case cases[] = {
        {pc::CpuClass::i8088, 0xF000, 0xF000},
        {pc::CpuClass::i286, 0x0000, 0x0000},
        {pc::CpuClass::i386, 0x0000, 0x7000},
    };
    for (const auto& c : cases) {
        pc::Cpu cpu(c.cls);
        cpu.load_flags(0x0000);
        EXPECT_EQ(cpu.read_flags() & 0xF000, c.after_clearing) << int(c.cls);
        cpu.load_flags(0xF000);
        EXPECT_EQ(cpu.read_flags() & 0xF000, c.after_setting) << int(c.cls);
        // Bit 1 reads as set although neither loaded value had it.
        EXPECT_EQ(cpu.read_flags() & 0x0002, 0x0002);
    }
}

}  // namespace
