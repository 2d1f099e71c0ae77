#pragma once
#include <cstdint>

namespace machine {

// A real-mode address: segment and offset. Many segment:offset pairs name the
// same byte, so compare linear addresses, not pairs.
struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;
};

constexpr uint32_t k_address_space_bytes = 0x100000;

// The 8086 wraps past 1 MiB, so every linear address stays inside the space.
constexpr uint32_t linear(FarPtr p) {
    return ((uint32_t(p.seg) << 4) + p.off) & (k_address_space_bytes - 1);
}

constexpr bool is_null(FarPtr p) { return p.seg == 0 && p.off == 0; }

constexpr FarPtr far_add(FarPtr p, uint16_t bytes) {
    return FarPtr{p.seg, uint16_t(p.off + bytes)};
}

constexpr bool same_address(FarPtr a, FarPtr b) { return linear(a) == linear(b); }

}  // namespace machine
