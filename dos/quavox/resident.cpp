// The resident part's C++: the unit's memory on the real PC, and what the
// two stubs call. Both run with interrupts off, on stacks of their own, and
// call no DOS function (the trace's writer, which does, runs after the call
// is answered).
#include "dos/quavox/resident.h"

#include <new>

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
    void read_block(uint32_t linear, uint8_t* out, uint32_t bytes) const override {
        for (uint32_t i = 0; i < bytes; ++i) out[i] = read8(linear + i);
    }
};

FarMemory g_memory;
alignas(soundunit::UnitCore) uint8_t g_unit_room[sizeof(soundunit::UnitCore)];
soundunit::UnitCore* g_unit = nullptr;

// The PIT's 1193182 Hz over 65536 gives a tick; the output frames it
// stands for are counted with the remainder carried, so that no time is
// lost over many ticks.
constexpr uint32_t k_pit_hz = 1193182;
constexpr uint32_t k_frames_per_tick_scaled = uint32_t(soundunit::k_output_rate_hz) * 65536u;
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

}  // namespace quavox

extern "C" uint32_t quavox_on_call(uint32_t ax, uint32_t bx, uint32_t dx) {
    if (!g_unit) return 0;
    machine::Regs r;
    r.ax = uint16_t(ax);
    r.bx = uint16_t(bx);
    r.dx = uint16_t(dx);
    if (quavox_trace_on) quavox_trace_add(r);  // before the call acts, as the host's trace
    soundunit::unit_call(*g_unit, r);
    return quavox_trace_on ? quavox_trace_wanted() : 0;
}

extern "C" void quavox_on_tick() {
    if (!g_unit) return;
    g_tick_rest += k_frames_per_tick_scaled;
    uint32_t frames = g_tick_rest / k_pit_hz;
    g_tick_rest %= k_pit_hz;
    soundunit::unit_advance(*g_unit, frames);
}
