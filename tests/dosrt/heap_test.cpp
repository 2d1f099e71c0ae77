// The runtime's heap over a small region: what fits is given, what does not
// is refused, freed space is merged and given again, and realloc keeps data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dosrt/dosrt.h"

namespace {

class DosrtHeap : public ::testing::Test {
protected:
    void SetUp() override { dosrt::heap_init(heap, region, sizeof region); }
    alignas(8) unsigned char region[1024] = {};
    dosrt::Heap heap;
};

TEST_F(DosrtHeap, GivesAlignedDisjointBlocksUntilFull) {
    std::vector<unsigned char*> blocks;
    for (;;) {
        auto* p = static_cast<unsigned char*>(dosrt::heap_allocate(heap, 100));
        if (p == nullptr) break;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        EXPECT_GE(p, region);
        EXPECT_LE(p + 100, region + sizeof region);
        std::memset(p, int(blocks.size()), 100);
        blocks.push_back(p);
    }
    // 1024 bytes hold 9 blocks of 100 with their headers, not 10.
    EXPECT_EQ(blocks.size(), 9u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (int b = 0; b < 100; ++b) ASSERT_EQ(blocks[i][b], i) << i;
    }
    EXPECT_EQ(dosrt::heap_allocate(heap, 1024), nullptr);
    EXPECT_EQ(dosrt::heap_allocate(heap, size_t(-1)), nullptr);
}

TEST_F(DosrtHeap, ReleasedNeighboursMergeIntoOneBlock) {
    size_t whole = dosrt::heap_largest_free(heap);
    void* a = dosrt::heap_allocate(heap, 200);
    void* b = dosrt::heap_allocate(heap, 200);
    void* c = dosrt::heap_allocate(heap, 200);
    ASSERT_TRUE(a && b && c);
    dosrt::heap_release(heap, b);
    dosrt::heap_release(heap, a);
    // a and b together now hold a block larger than either.
    void* big = dosrt::heap_allocate(heap, 400);
    EXPECT_EQ(big, a);
    dosrt::heap_release(heap, big);
    dosrt::heap_release(heap, c);
    dosrt::heap_release(heap, nullptr);
    EXPECT_EQ(dosrt::heap_largest_free(heap), whole);
    EXPECT_NE(dosrt::heap_allocate(heap, whole), nullptr);
}

TEST_F(DosrtHeap, ReallocateKeepsContentOrLeavesTheBlock) {
    auto* p = static_cast<char*>(dosrt::heap_reallocate(heap, nullptr, 16));
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "fifteen chars..");
    void* blocker = dosrt::heap_allocate(heap, 16);
    ASSERT_NE(blocker, nullptr);
    auto* q = static_cast<char*>(dosrt::heap_reallocate(heap, p, 300));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "fifteen chars..");
    EXPECT_EQ(dosrt::heap_reallocate(heap, q, 5000), nullptr);
    EXPECT_STREQ(q, "fifteen chars..");  // a failed growth leaves the block as it was
    EXPECT_EQ(dosrt::heap_reallocate(heap, q, 8), q);
}

TEST(DosrtHeapRegion, TooSmallOrUnalignedRegions) {
    alignas(8) unsigned char region[64];
    dosrt::Heap heap;
    dosrt::heap_init(heap, region, 8);
    EXPECT_EQ(dosrt::heap_allocate(heap, 1), nullptr);
    dosrt::heap_init(heap, region + 3, sizeof region - 3);
    auto* p = static_cast<unsigned char*>(dosrt::heap_allocate(heap, 8));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_LE(p + 8, region + sizeof region);
}

}  // namespace
