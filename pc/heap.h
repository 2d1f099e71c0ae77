#pragma once
#include <cstddef>
#include <vector>

namespace pc {

// The program's own heap (the C library's malloc), with the bound a DOS
// program's heap has, so that running out of memory can be met and tested.
class Heap {
public:
    explicit Heap(size_t limit_bytes) : limit_bytes_(limit_bytes) {}
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    void* malloc(size_t bytes);  // null when the heap is exhausted
    void* calloc(size_t count, size_t bytes);
    void free(void* p);  // aborts with a message for a pointer it did not give
    void release_all();  // DOS takes the heap back when a program ends

    size_t used_bytes() const { return used_; }
    // Tests: after this many more successful allocations every one fails;
    // negative means never.
    void fail_after(long allocations) { fail_after_ = allocations; }

private:
    // The blocks given out, in a table of their own (open addressing): a
    // program makes a block per entry of a folder, and a table of nodes
    // cost as much again as the blocks themselves.
    struct Slot {
        void* p = nullptr;  // null: never used; k_removed: a block freed
        size_t bytes = 0;
    };
    size_t slot_of(const void* p) const;
    void remember(void* p, size_t bytes);
    void grow();
    void* take_small(size_t bytes);
    void give_back(void* p, size_t bytes);

    size_t limit_bytes_;
    size_t used_ = 0;
    long fail_after_ = -1;
    std::vector<Slot> slots_;  // a power of two long, or empty
    size_t live_ = 0;
    size_t removed_ = 0;

    // Small blocks (a program's records) are cut from chunks of the heap's
    // own, by sizes of 16 bytes, and a freed one waits for the next of its
    // size: the C library's own heap cost more per block than the record's
    // use. Larger blocks are the C library's.
    static constexpr size_t k_small_unit = 16;
    static constexpr size_t k_small_sizes = 16;  // up to 256 bytes
    std::vector<void*> chunks_;
    unsigned char* chunk_free_ = nullptr;  // the unused end of the last chunk
    size_t chunk_left_ = 0;
    void* freed_[k_small_sizes] = {};  // per size: a list through the blocks' first bytes
};

}  // namespace pc
