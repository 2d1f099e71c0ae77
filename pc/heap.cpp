#include "pc/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

Heap::~Heap() { release_all(); }

void* Heap::malloc(size_t bytes) {
    if (fail_after_ == 0) return nullptr;
    if (bytes > limit_bytes_ || used_ + bytes > limit_bytes_) return nullptr;
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) return nullptr;
    if (fail_after_ > 0) --fail_after_;
    blocks_[p] = bytes;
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
    auto it = blocks_.find(p);
    if (it == blocks_.end()) {
        // A double free or a pointer from elsewhere: the program's own bug,
        // which a DOS C library would turn into a corrupt heap much later.
        // Stop here, where it happened; the terminal is put back on abort.
        std::fprintf(stderr, "free() of %p, which is not a block of this heap (freed twice?)\n", p);
        std::abort();
    }
    used_ -= it->second;
    blocks_.erase(it);
    std::free(p);
}

void Heap::release_all() {
    for (auto& [p, bytes] : blocks_) std::free(p);
    blocks_.clear();
    used_ = 0;
}

}  // namespace pc
