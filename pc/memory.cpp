#include "pc/memory.h"

#include <cstdlib>
#include <new>

#include "machine/memory.h"
#include "pc/machine.h"

namespace pc {

// calloc, not a cleared new[]: a block this large comes from the system
// already zero, so only the pages the machine touches take memory.
Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(machine::k_address_space_bytes, 1))) {
    if (!bytes_) throw std::bad_alloc();
}

uint32_t Memory::read32(uint32_t addr) const {
    return uint32_t(read16(addr)) | (uint32_t(read16(addr + 2)) << 16);
}

machine::FarPtr Memory::read_far(uint32_t addr) const {
    return machine::FarPtr{read16(addr + 2), read16(addr)};
}

void Memory::write32(uint32_t addr, uint32_t value) {
    write16(addr, uint16_t(value));
    write16(addr + 2, uint16_t(value >> 16));
}

void Memory::write_far(uint32_t addr, machine::FarPtr value) {
    write16(addr, value.off);
    write16(addr + 2, value.seg);
}

void Memory::read_block(uint32_t addr, void* dst, size_t n) const {
    auto* out = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i) out[i] = read8(uint32_t(addr + i));
}

void Memory::write_block(uint32_t addr, const void* src, size_t n) {
    const auto* in = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n; ++i) write8(uint32_t(addr + i), in[i]);
}

void Memory::fill(uint32_t addr, uint8_t value, size_t n) {
    for (size_t i = 0; i < n; ++i) write8(uint32_t(addr + i), value);
}

}  // namespace pc

// The seam's far access: a far pointer is the linear address of its segment
// and offset.
namespace machine {

uint8_t far_read8(Machine& m, FarPtr p) { return m.memory().read8(linear(p)); }
uint16_t far_read16(Machine& m, FarPtr p) { return m.memory().read16(linear(p)); }
FarPtr far_read_far(Machine& m, FarPtr p) { return m.memory().read_far(linear(p)); }
void far_write8(Machine& m, FarPtr p, uint8_t value) { m.memory().write8(linear(p), value); }
void far_write16(Machine& m, FarPtr p, uint16_t value) { m.memory().write16(linear(p), value); }
void far_read_block(Machine& m, FarPtr p, void* dst, uint16_t bytes) { m.memory().read_block(linear(p), dst, bytes); }
void far_write_block(Machine& m, FarPtr p, const void* src, uint16_t bytes) {
    m.memory().write_block(linear(p), src, bytes);
}
void far_fill(Machine& m, FarPtr p, uint8_t value, uint32_t bytes) { m.memory().fill(linear(p), value, bytes); }

}  // namespace machine
