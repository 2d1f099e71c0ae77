#pragma once
#include <cstdint>

#include "machine/far_ptr.h"

// What the unit sees of its PC's memory: the bytes below 1 MiB by linear
// address. Each machine gives its own: the emulated PC its memory array, the
// real PC far access. The status block and the headers are read and written
// a byte at a time; samples come a block at a time, never a call per sample.
namespace soundunit {

class UnitMemory {
public:
    virtual uint8_t read8(uint32_t linear) const = 0;
    virtual void write8(uint32_t linear, uint8_t value) = 0;
    // `bytes` bytes from `linear` into `out`; the caller keeps the range
    // below 1 MiB.
    virtual void read_block(uint32_t linear, uint8_t* out, uint32_t bytes) const = 0;

protected:
    ~UnitMemory() = default;
};

// Little-endian words and far pointers over the bytes. A value runs on
// by linear address (wrapping at 1 MiB), as the emulated PC's memory reads it.
inline uint32_t next_linear(uint32_t linear, uint32_t bytes) {
    return (linear + bytes) & (machine::k_address_space_bytes - 1);
}
inline uint8_t read8(const UnitMemory& m, machine::FarPtr p) { return m.read8(machine::linear(p)); }
inline uint16_t read16_at(const UnitMemory& m, uint32_t a) {
    return uint16_t(m.read8(a) | (m.read8(next_linear(a, 1)) << 8));
}
inline uint16_t read16(const UnitMemory& m, machine::FarPtr p) { return read16_at(m, machine::linear(p)); }
inline uint32_t read32(const UnitMemory& m, machine::FarPtr p) {
    uint32_t a = machine::linear(p);
    uint32_t v = 0;
    for (uint32_t i = 4; i-- > 0;) v = (v << 8) | m.read8(next_linear(a, i));
    return v;
}
// Offset word, then segment word.
inline machine::FarPtr read_far(const UnitMemory& m, machine::FarPtr p) {
    uint32_t a = machine::linear(p);
    return machine::FarPtr{read16_at(m, next_linear(a, 2)), read16_at(m, a)};
}
inline void write8(UnitMemory& m, machine::FarPtr p, uint8_t value) { m.write8(machine::linear(p), value); }
inline void write16(UnitMemory& m, machine::FarPtr p, uint16_t value) {
    uint32_t a = machine::linear(p);
    m.write8(a, uint8_t(value));
    m.write8(next_linear(a, 1), uint8_t(value >> 8));
}

}  // namespace soundunit
