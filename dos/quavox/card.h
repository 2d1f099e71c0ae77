#pragma once
#include <stdint.h>

#include "soundunit/core/unit.h"

// The sound card the resident driver plays through: a DSP 4 card in 16-bit
// stereo on its high DMA channel (8-bit stereo on the low one when BLASTER
// names none), a DSP 2 or 3 card in 8-bit stereo through the SB Pro
// commands. Auto-initialised DMA over a buffer of two halves; the card's
// interrupt comes at the end of each half, and the half just played is
// mixed again, so time passes for the voices as the card consumes frames.
namespace quavox {

enum class CardKind : uint8_t {
    none,        // silent: time is kept by the timer tick
    dsp3,        // 8-bit stereo by time constant, mixer register 0Eh
    dsp4_8bit,   // 8-bit stereo, the DSP 4 commands
    dsp4_16bit,  // 16-bit stereo on the high DMA channel
};

constexpr uint32_t k_half_frames = 256;
constexpr uint32_t k_largest_frame_bytes = 4;
// Room for both halves of the largest frames twice over: a part of it
// that no 64 KB page boundary cuts is the buffer.
constexpr uint32_t k_buffer_room_bytes = 2 * 2 * k_half_frames * k_largest_frame_bytes;

struct Card {
    CardKind kind = CardKind::none;
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;  // the channel played on
    uint8_t dsp_major = 0;
    uint8_t dsp_minor = 0;
    bool running = false;
    bool high_speed = false;     // DSP 3 beyond its normal mode: stopped only by a reset
    uint32_t asked_hz = 0;       // the timer's rate the card was set for
    uint32_t rate_hz = 0;        // what it plays
    uint8_t* buffer = nullptr;   // both halves, inside one 64 KB page
    uint32_t buffer_physical = 0;
    uint8_t next_half = 0;       // the half played to its end at the next interrupt
    uint8_t silent_halves = 0;   // bit h: half h holds silence
    bool behind = false;         // the last mix took longer than a half played
    // As found at load, put back at unload.
    uint8_t output_register_was = 0;  // DSP 3: stereo and filter
    bool irq_was_masked = false;
    uint32_t previous_vector = 0;  // offset word, then segment word
};

uint32_t card_frame_bytes(const Card& card);
int card_vector(const Card& card);  // the interrupt the card's IRQ arrives on

// The DSP's ports: a byte written once it takes one, read once it has one,
// each within a bounded wait; false when the wait ran out.
bool dsp_write(uint16_t port, uint8_t value);
bool dsp_read(uint16_t port, uint8_t& value);
bool dsp_reset(uint16_t port);

// Starts the card at what it plays of `asked_hz` on silence, the mixer's
// output rate set to it.
void card_start(Card& card, soundunit::UnitCore& unit, uint32_t asked_hz);
// Stops it at once; the DMA channel masked.
void card_halt(Card& card);
// After a driver call: a timer set for another rate starts the card anew
// at it.
void card_follow_timer(Card& card, soundunit::UnitCore& unit);
// The card's interrupt: its sources acknowledged, the half played mixed
// again, the PIC told.
void card_interrupt(Card& card, soundunit::UnitCore& unit);

}  // namespace quavox

extern "C" void quavox_card_stub();  // the card's interrupt (card_stub.S)
