// The resident part's C++: the unit's memory on the real PC, and what the
// two stubs call. Both run with interrupts off, on stacks of their own, and
// call no DOS function (the trace's writer, which does, runs after the call
// is answered).
#include "dos/quavox/resident.h"

#include <new>

#include "dos/quavox/card.h"
#include "dos/quavox/trace.h"
#include "dosrt/realmode/target.h"

namespace {

// Every byte below 1 MiB through FS.
class FarMemory final : public soundunit::UnitMemory {
public:
    uint8_t read8(uint32_t linear) const override {
        return dosrt::far_read8(uint16_t(linear >> 4), uint16_t(linear & 0xF));
    }
    void write8(uint32_t linear, uint8_t value) override {
        dosrt::far_write8(uint16_t(linear >> 4), uint16_t(linear & 0xF), value);
    }
    // String moves from the far segment, four bytes at a time and then
    // the rest: the mixer's samples come this way, a chunk at a time, and
    // each turn of a move costs the same whatever it moves. DS is put
    // back before anything else reads through it; the offset is below 16
    // and the room below 64 KB, so the 16-bit SI, DI and CX hold them.
    void read_block(uint32_t linear, uint8_t* out, uint32_t bytes) const override {
        uint32_t from = linear & 0xF;
        auto segment = uint16_t(linear >> 4);
        uint32_t words = bytes >> 2;
        uint32_t rest = bytes & 3;
        asm volatile("pushw %%ds\n\tmovw %w4, %%ds\n\trep movsl\n\tmovl %3, %%ecx\n\trep movsb\n\tpopw %%ds"
                     : "+S"(from), "+D"(out), "+c"(words)
                     : "r"(rest), "r"(segment)
                     : "memory");
    }
};

FarMemory g_memory;
alignas(soundunit::UnitCore) uint8_t g_unit_room[sizeof(soundunit::UnitCore)];
soundunit::UnitCore* g_unit = nullptr;
quavox::Card g_card;
// The card's DMA buffer is a part of this room (card.h).
alignas(16) uint8_t g_buffer_room[quavox::k_buffer_room_bytes];

// The PIT's 1193182 Hz over 65536 gives a tick; the output frames it
// stands for are counted with the remainder carried, so that no time is
// lost over many ticks (the mixer's rate times 65536 fits 32 bits).
constexpr uint32_t k_pit_hz = 1193182;
uint32_t g_tick_rest = 0;

}  // namespace

extern "C" {
uint8_t quavox_trace_on = 0;
}

namespace quavox {

soundunit::UnitCore& make_unit(int voices) {
    g_unit = new (g_unit_room) soundunit::UnitCore(g_memory, voices);
    return *g_unit;
}

Card& resident_card() { return g_card; }
uint8_t* buffer_room() { return g_buffer_room; }

}  // namespace quavox

extern "C" uint32_t quavox_on_call(uint32_t ax, uint32_t bx, uint32_t dx) {
    if (!g_unit) return 0;
    machine::Regs r;
    r.ax = uint16_t(ax);
    r.bx = uint16_t(bx);
    r.dx = uint16_t(dx);
    if (quavox_trace_on) quavox_trace_add(r);  // before the call acts, as the host's trace
    soundunit::unit_call(*g_unit, r);
    quavox::card_follow_timer(g_card, *g_unit);
    return quavox_trace_on ? quavox_trace_wanted() : 0;
}

extern "C" void quavox_on_card() {
    if (g_unit) quavox::card_interrupt(g_card, *g_unit);
}

extern "C" void quavox_on_tick() {
    // While the card plays, time is what it has consumed.
    if (!g_unit || g_card.running) return;
    g_tick_rest += g_unit->mixer.output_rate_hz() * 65536u;
    uint32_t frames = g_tick_rest / k_pit_hz;
    g_tick_rest %= k_pit_hz;
    soundunit::unit_advance(*g_unit, frames);
}
