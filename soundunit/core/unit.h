#pragma once
#include <cstdint>

#include "machine/far_ptr.h"
#include "machine/regs.h"
#include "soundunit/core/load_options.h"
#include "soundunit/core/mixer.h"
#include "soundunit/core/unit_memory.h"

// The unit's rules, the same on both machines: the entry point and status
// block it lays out, the driver functions, the voices and the timer. Each
// machine gives the memory and calls these from its own shell: the emulated
// PC from its handler and audio thread, the resident driver from its
// interrupt handlers. Not thread-safe: the shell guards it.
namespace soundunit {

struct UnitCore {
    UnitCore(UnitMemory& view, int voices) : memory(view), mixer(view, voices) {}

    UnitMemory& memory;
    machine::FarPtr entry;   // E, behind vector 65h
    machine::FarPtr status;  // E + 30
    Mixer mixer;
    bool output_enabled = true;
    machine::FarPtr sound;       // the header given last with set_sound
    uint32_t timer_rate_hz = 0;  // what the timer was last set for
};

// The level at load: the options' own, else the one kept from before
// (-1: none), else the highest.
int start_level(const LoadOptions& options, int kept);

// Lays the unit out at `entry` as the driver does at load: a short jump
// over the data to E + 46 (where the machine puts its handler's code), the
// signature, the six values and the status block (the level, the rate
// factor, 8000 Hz and its timer value; not engaged), and the sound found
// playing when the options say so.
void unit_load(UnitCore& unit, machine::FarPtr entry, const LoadOptions& options, int level);

// One driver call (interrupt 65h, the function in AH). Nothing is answered
// in registers.
void unit_call(UnitCore& unit, const machine::Regs& regs);

uint8_t unit_status8(const UnitCore& unit, uint16_t offset);
void unit_set_engaged(UnitCore& unit, bool engaged);

// The next `frames` frames of output at the level the status block holds
// now, `playing` kept up to date. Gives the playing bits from before.
uint8_t unit_render(UnitCore& unit, int16_t* out, int frames);
// The same as an 8-bit card plays it (Mixer::render_8bit).
uint8_t unit_render_8bit(UnitCore& unit, uint8_t* out, int frames);
// Time passes for `frames` output frames with nothing played: `playing`
// falls as it would with output. Gives the playing bits from before.
uint8_t unit_advance(UnitCore& unit, uint32_t frames);

}  // namespace soundunit
