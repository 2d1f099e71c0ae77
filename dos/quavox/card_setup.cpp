/*
 * Finds the card, takes over its interrupt and starts it at load, and undoes this at unload. Setup
 * fills the Card in an order that matters: the DSP's version and the settings decide the kind, the
 * kind gives the frame size, and that the buffer's place, which must be known before the card
 * starts. What the mixer, the PIC mask and the vector held before is kept in the same Card, where
 * removal finds it.
 */
#include "dos/quavox/card_setup.h"

#include <stdio.h>

#include "dos/quavox/ports.h"
#include "dos/quavox/resident.h"
#include "realpc/real_machine.h"

namespace quavox {

namespace {

constexpr uint8_t k_dsp_version = 0xE1;
constexpr uint8_t k_dsp_speaker_off = 0xD3;
constexpr uint8_t k_mixer_output = 0x0E;
constexpr uint16_t k_pic1_mask = 0x21;
constexpr uint16_t k_pic2_mask = 0xA1;
constexpr uint32_t k_page_bytes = 0x10000;

uint16_t mask_port(uint8_t irq) { return irq >= 8 ? k_pic2_mask : k_pic1_mask; }
uint8_t mask_bit(uint8_t irq) { return uint8_t(1 << (irq & 7)); }

machine::FarPtr as_far(uint32_t word32) { return machine::FarPtr{uint16_t(word32 >> 16), uint16_t(word32)}; }
// Segment high, offset low: F000:1234 becomes F0001234h, the form previous_vector holds.
uint32_t as_word32(machine::FarPtr p) { return uint32_t(p.off) | (uint32_t(p.seg) << 16); }

// Both halves where no 64 KB page boundary cuts them: the room is twice
// their size, so its first part or the part from the boundary on will do.
void place_buffer(Card& c) {
    uint8_t* room = buffer_room();
    uint32_t physical = uint32_t(realpc::code_segment()) * 16 + realpc::near_offset(room);
    uint32_t bytes = 2 * k_half_frames * card_frame_bytes(c);
    uint32_t skip = 0;
    // With 16-bit frames the halves take 800h bytes: from 2FC00h they would run to 30400h, so 400h
    // are skipped and the buffer starts at 30000h. The skip is always smaller than the halves, so
    // the rest of the room holds them.
    if ((physical % k_page_bytes) + bytes > k_page_bytes) skip = k_page_bytes - physical % k_page_bytes;
    c.buffer = room + skip;
    c.buffer_physical = physical + skip;
}

uint8_t mixer_read(uint16_t port, uint8_t reg) {
    port_out(uint16_t(port + 4), reg);
    return port_in(uint16_t(port + 5));
}

const char* kind_text(CardKind kind) { return kind == CardKind::dsp4_16bit ? "16-bit stereo" : "8-bit stereo"; }

}  // namespace

int card_setup(machine::Machine& m, Card& c, const BlasterSettings& where, soundunit::UnitCore& unit, char* said,
               size_t room) {
    // Kind none from the start: after either failure below, card_remove finds nothing to undo.
    c = Card{};
    uint8_t major = 0, minor = 0;
    if (!dsp_reset(where.port) || !dsp_write(where.port, k_dsp_version) || !dsp_read(where.port, major) ||
        !dsp_read(where.port, minor)) {
        snprintf(said, room, "No Sound Blaster answers at %Xh: no sound, time kept by the timer", unsigned(where.port));
        return 0;
    }
    if (major < 2) {
        snprintf(said, room, "The Sound Blaster at %Xh (DSP %u.%02u) cannot play on its own: no sound",
                 unsigned(where.port), unsigned(major), unsigned(minor));
        return 0;
    }
    c.port = where.port;
    c.irq = uint8_t(where.irq);
    c.dsp_major = major;
    c.dsp_minor = minor;
    if (major >= 4 && where.dma16 >= 0) {
        c.kind = CardKind::dsp4_16bit;
        c.dma = uint8_t(where.dma16);
    } else {
        c.kind = major >= 4 ? CardKind::dsp4_8bit : CardKind::dsp3;
        c.dma = uint8_t(where.dma8);
    }
    // Read before card_start sets the stereo and filter bits in it.
    if (c.kind == CardKind::dsp3) c.output_register_was = mixer_read(c.port, k_mixer_output);
    place_buffer(c);

    int vector = card_vector(c);
    // Interrupts stay off until the stub is in the vector, the IRQ is unmasked and the card runs
    // on a buffer of silence.
    machine::disable_interrupts(m);
    c.previous_vector = as_word32(machine::get_vector(m, vector));
    machine::set_vector(m, vector,
                        machine::FarPtr{realpc::code_segment(), realpc::near_offset(reinterpret_cast<const void*>(&quavox_card_stub))});
    uint8_t mask = port_in(mask_port(c.irq));
    c.irq_was_masked = (mask & mask_bit(c.irq)) != 0;
    port_out(mask_port(c.irq), uint8_t(mask & ~mask_bit(c.irq)));
    card_start(c, unit, unit.timer_rate_hz);
    machine::enable_interrupts(m);
    snprintf(said, room, "Sound Blaster at %Xh, IRQ %u, DMA %u, DSP %u.%02u: %s", unsigned(c.port), unsigned(c.irq),
             unsigned(c.dma), unsigned(major), unsigned(minor), kind_text(c.kind));
    return 1;
}

void card_remove(machine::Machine& m, const Card& resident) {
    if (resident.kind == CardKind::none) return;
    // card_halt clears running, so it works on a copy and the caller's Card stays as it was.
    Card c = resident;
    machine::disable_interrupts(m);
    // The card is stopped while its own handler is still in the vector.
    card_halt(c);
    dsp_write(c.port, k_dsp_speaker_off);
    if (c.kind == CardKind::dsp3) {
        port_out(uint16_t(c.port + 4), k_mixer_output);
        port_out(uint16_t(c.port + 5), c.output_register_was);
    }
    uint8_t mask = port_in(mask_port(c.irq));
    // Masked again only if it was masked at load; otherwise the IRQ stays open for the earlier
    // handler.
    if (c.irq_was_masked) port_out(mask_port(c.irq), uint8_t(mask | mask_bit(c.irq)));
    machine::set_vector(m, card_vector(c), as_far(c.previous_vector));
    machine::enable_interrupts(m);
}

}  // namespace quavox
