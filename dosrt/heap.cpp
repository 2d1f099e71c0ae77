// The program's heap: blocks laid end to end over the region, each behind a
// header word that holds its size (header included) and, in bit 0, whether
// it is in use. Free neighbours are merged when a block is released and
// when a search walks over them.
#include "dosrt/dosrt.h"

namespace dosrt {
namespace {

constexpr size_t k_align = 8;
constexpr size_t k_header = k_align;  // keeps what follows aligned
constexpr size_t k_used = 1;

size_t& header(unsigned char* block) { return *reinterpret_cast<size_t*>(block); }
size_t block_size(unsigned char* block) { return header(block) & ~k_used; }
bool block_used(unsigned char* block) { return (header(block) & k_used) != 0; }
unsigned char* heap_end(const Heap& heap) { return heap.start + heap.bytes; }

// Joins the free blocks that follow a free block into it.
void merge_following(const Heap& heap, unsigned char* block) {
    unsigned char* end = heap_end(heap);
    for (;;) {
        unsigned char* next = block + block_size(block);
        if (next >= end || block_used(next)) return;
        header(block) = block_size(block) + block_size(next);
    }
}

// Bytes a request takes with its header, or 0 when it cannot fit at all.
size_t block_bytes_for(const Heap& heap, size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > heap.bytes) return 0;
    return (bytes + k_align - 1) / k_align * k_align + k_header;
}

}  // namespace

void heap_init(Heap& heap, void* region, size_t bytes) {
    auto address = reinterpret_cast<uintptr_t>(region);
    size_t skip = (k_align - address % k_align) % k_align;
    heap.start = static_cast<unsigned char*>(region) + skip;
    heap.bytes = bytes > skip ? (bytes - skip) / k_align * k_align : 0;
    if (heap.bytes < 2 * k_header) {
        heap.bytes = 0;
        return;
    }
    header(heap.start) = heap.bytes;
}

void* heap_allocate(Heap& heap, size_t bytes) {
    size_t need = block_bytes_for(heap, bytes);
    if (need == 0) return nullptr;
    unsigned char* end = heap_end(heap);
    for (unsigned char* block = heap.start; block < end; block += block_size(block)) {
        if (block_used(block)) continue;
        merge_following(heap, block);
        size_t size = block_size(block);
        if (size < need) continue;
        // Split off the rest when it can hold a block of its own.
        if (size - need >= 2 * k_header) {
            header(block + need) = size - need;
            size = need;
        }
        header(block) = size | k_used;
        return block + k_header;
    }
    return nullptr;
}

void heap_release(Heap& heap, void* p) {
    if (p == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(p) - k_header;
    header(block) = block_size(block);
    merge_following(heap, block);
}

void* heap_reallocate(Heap& heap, void* p, size_t bytes) {
    if (p == nullptr) return heap_allocate(heap, bytes);
    if (bytes == 0) {
        heap_release(heap, p);
        return nullptr;
    }
    unsigned char* block = static_cast<unsigned char*>(p) - k_header;
    size_t held = block_size(block) - k_header;
    if (bytes <= held) return p;
    void* moved = heap_allocate(heap, bytes);
    if (moved == nullptr) return nullptr;
    mem_copy(moved, p, held);
    heap_release(heap, p);
    return moved;
}

size_t heap_largest_free(const Heap& heap) {
    size_t largest = 0;
    size_t run = 0;
    unsigned char* end = heap_end(heap);
    for (unsigned char* block = heap.start; block < end; block += block_size(block)) {
        if (block_used(block)) {
            run = 0;
            continue;
        }
        run += block_size(block);
        if (run - k_header > largest) largest = run - k_header;
    }
    return largest;
}

}  // namespace dosrt
