#pragma once
#include <cstddef>
#include <unordered_map>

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
    size_t limit_bytes_;
    size_t used_ = 0;
    long fail_after_ = -1;
    std::unordered_map<void*, size_t> blocks_;
};

}  // namespace pc
