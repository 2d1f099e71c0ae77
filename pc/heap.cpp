#include "pc/heap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/stdio.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The mark of a freed block's slot; no block lies at address 1.
void* const k_removed = reinterpret_cast<void*>(uintptr_t(1));

constexpr size_t k_first_slots = 64;
constexpr size_t k_chunk_bytes = 64 * 1024;

// Under AddressSanitizer every block is the C library's, so that a record
// overrun is caught at the record.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_own_small_blocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool k_own_small_blocks = false;
#else
constexpr bool k_own_small_blocks = true;
#endif
#else
constexpr bool k_own_small_blocks = true;
#endif

size_t hash_of(const void* p, size_t mask) {
    // Blocks are 16-byte aligned: the low bits say nothing.
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 32)) & mask;
}

}  // namespace

Heap::~Heap() { release_all(); }

// The slot holding p, or slots_.size() when p is not a block of this heap.
size_t Heap::slot_of(const void* p) const {
    if (slots_.empty() || p == k_removed) return slots_.size();
    size_t mask = slots_.size() - 1;
    for (size_t i = hash_of(p, mask);; i = (i + 1) & mask) {
        if (slots_[i].p == p) return i;
        if (!slots_[i].p) return slots_.size();
    }
}

// At most half the slots in use after it, and never more than three
// quarters (remember grows first): every search meets an unused slot.
void Heap::grow() {
    std::vector<Slot> old = std::move(slots_);
    size_t size = k_first_slots;
    while (size < 2 * (live_ + 1)) size *= 2;
    slots_.assign(size, Slot{});
    removed_ = 0;
    size_t mask = size - 1;
    for (const Slot& s : old) {
        if (!s.p || s.p == k_removed) continue;
        size_t i = hash_of(s.p, mask);
        while (slots_[i].p) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void Heap::remember(void* p, size_t bytes) {
    if (4 * (live_ + removed_ + 1) > 3 * slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    size_t i = hash_of(p, mask);
    // p is new (the allocator gave it), so the first free slot is its own.
    while (slots_[i].p && slots_[i].p != k_removed) i = (i + 1) & mask;
    if (slots_[i].p == k_removed) --removed_;
    slots_[i] = Slot{p, bytes};
    ++live_;
}

void* Heap::take_small(size_t bytes) {
    size_t size = bytes ? (bytes + k_small_unit - 1) / k_small_unit : 1;
    if (void* p = freed_[size - 1]) {
        std::memcpy(&freed_[size - 1], p, sizeof(void*));
        return p;
    }
    size_t block = size * k_small_unit;
    if (chunk_left_ < block) {
        void* chunk = std::malloc(k_chunk_bytes);
        if (!chunk) return nullptr;
        chunks_.push_back(chunk);
        chunk_free_ = static_cast<unsigned char*>(chunk);
        chunk_left_ = k_chunk_bytes;
    }
    void* p = chunk_free_;
    chunk_free_ += block;
    chunk_left_ -= block;
    return p;
}

void Heap::give_back(void* p, size_t bytes) {
    size_t size = bytes ? (bytes + k_small_unit - 1) / k_small_unit : 1;
    std::memcpy(p, &freed_[size - 1], sizeof(void*));
    freed_[size - 1] = p;
}

void* Heap::malloc(size_t bytes) {
    if (fail_after_ == 0) return nullptr;
    if (bytes > limit_bytes_ || used_ + bytes > limit_bytes_) return nullptr;
    bool small = k_own_small_blocks && bytes <= k_small_unit * k_small_sizes;
    void* p = small ? take_small(bytes) : std::malloc(bytes ? bytes : 1);
    if (!p) return nullptr;
    if (fail_after_ > 0) --fail_after_;
    remember(p, bytes);
    used_ += bytes;
    return p;
}

void* Heap::calloc(size_t count, size_t bytes) {
    if (bytes && count > limit_bytes_ / bytes) return nullptr;
    void* p = malloc(count * bytes);
    if (p) std::memset(p, 0, count * bytes);
    return p;
}

void Heap::free(void* p) {
    if (!p) return;
    size_t i = slot_of(p);
    if (i == slots_.size()) {
        // A double free or a pointer from elsewhere: the program's own bug,
        // which a DOS C library would turn into a corrupt heap much later.
        // Stop here, where it happened; the terminal is put back on abort.
        std::fprintf(stderr, "free() of %p, which is not a block of this heap (freed twice?)\n", p);
        std::abort();
    }
    size_t bytes = slots_[i].bytes;
    used_ -= bytes;
    slots_[i] = Slot{k_removed, 0};
    --live_;
    ++removed_;
    if (k_own_small_blocks && bytes <= k_small_unit * k_small_sizes) give_back(p, bytes);
    else std::free(p);
}

void Heap::release_all() {
    for (const Slot& s : slots_)
        if (s.p && s.p != k_removed && !(k_own_small_blocks && s.bytes <= k_small_unit * k_small_sizes)) std::free(s.p);
    for (void* chunk : chunks_) std::free(chunk);
    chunks_.clear();
    chunk_free_ = nullptr;
    chunk_left_ = 0;
    for (void*& f : freed_) f = nullptr;
    slots_.clear();
    live_ = 0;
    removed_ = 0;
    used_ = 0;
}

}  // namespace pc

namespace machine {

void* malloc(Machine& m, size_t bytes) { return m.heap().malloc(bytes); }
void* calloc(Machine& m, size_t count, size_t bytes) { return m.heap().calloc(count, bytes); }
void free(Machine& m, void* p) { m.heap().free(p); }

}  // namespace machine
