#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "machine/far_ptr.h"

namespace pc {

// The 1 MiB real-mode address space. The sound unit's audio thread reads
// samples from it while the program runs, so every access is a relaxed atomic
// byte access: two threads never race on a byte, and the generated code is
// plain moves. Only bytes are atomic: a 16- or 32-bit value is two or four
// such accesses, and one rewritten while another thread reads it may be read
// half old, half new (as a 16-bit sample rewritten while it plays can be
// heard). So what the other thread needs whole is read on one thread: the
// sound unit takes a sound's header when the voice starts, on the program's
// thread, and shares only single bytes of its status block.
class Memory {
public:
    Memory();

    // Inline: the screen drawing and the mixer make these by the thousand.
    uint8_t read8(uint32_t addr) const {
        return std::atomic_ref<uint8_t>(bytes_[addr & k_mask]).load(std::memory_order_relaxed);
    }
    void write8(uint32_t addr, uint8_t value) {
        std::atomic_ref<uint8_t>(bytes_[addr & k_mask]).store(value, std::memory_order_relaxed);
    }
    uint16_t read16(uint32_t addr) const { return uint16_t(read8(addr) | (read8(addr + 1) << 8)); }
    uint32_t read32(uint32_t addr) const;
    machine::FarPtr read_far(uint32_t addr) const;  // offset word, then segment word
    void write16(uint32_t addr, uint16_t value) {
        write8(addr, uint8_t(value));
        write8(addr + 1, uint8_t(value >> 8));
    }
    void write32(uint32_t addr, uint32_t value);
    void write_far(uint32_t addr, machine::FarPtr value);

    uint8_t read8(machine::FarPtr p) const { return read8(machine::linear(p)); }
    uint16_t read16(machine::FarPtr p) const { return read16(machine::linear(p)); }
    uint32_t read32(machine::FarPtr p) const { return read32(machine::linear(p)); }
    machine::FarPtr read_far(machine::FarPtr p) const { return read_far(machine::linear(p)); }
    void write8(machine::FarPtr p, uint8_t v) { write8(machine::linear(p), v); }
    void write16(machine::FarPtr p, uint16_t v) { write16(machine::linear(p), v); }
    void write32(machine::FarPtr p, uint32_t v) { write32(machine::linear(p), v); }
    void write_far(machine::FarPtr p, machine::FarPtr v) { write_far(machine::linear(p), v); }

    // Block moves wrap at 1 MiB like single accesses do.
    void read_block(uint32_t addr, void* dst, size_t n) const;
    // Bytes that no other thread touches (video memory, written and drawn on
    // the program's own thread), seen in place: plain reads, no race to
    // guard. Only for bytes that do not run past the top of the space.
    const uint8_t* own_bytes(uint32_t addr) const { return bytes_.get() + (addr & k_mask); }
    // And written there in place, on that thread.
    uint8_t* own_bytes(uint32_t addr) { return bytes_.get() + (addr & k_mask); }
    void write_block(uint32_t addr, const void* src, size_t n);
    void fill(uint32_t addr, uint8_t value, size_t n);

private:
    static constexpr uint32_t k_mask = machine::k_address_space_bytes - 1;
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace pc
