#pragma once
#include <stdint.h>

// The PC's I/O ports, for the sound card, the DMA controller and the PICs.
// Always inlined: resident code must not call a copy that a transient file
// happened to emit.
namespace quavox {

[[gnu::always_inline]] inline uint8_t port_in(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

[[gnu::always_inline]] inline void port_out(uint16_t port, uint8_t v) {
    asm volatile("outb %0, %w1" : : "a"(v), "Nd"(port));
}

}  // namespace quavox
