#pragma once
#include <stdint.h>

#include "dos/quavox/card.h"
#include "soundunit/core/unit.h"

// What stays in memory of QUAVOX.COM: the entry point and the stubs
// (entry.S), the unit's core and the handlers below. The rest of the
// program (quavox_main.cpp, the load-line words) is left behind by 31h.
extern "C" {
extern uint8_t quavox_entry[];          // E: the layout the clients find
void quavox_tick();                     // the interrupt 1Ch stub
extern uint32_t quavox_previous_tick;   // the vectors found at load
extern uint32_t quavox_previous_call;
// Gives nonzero when the trace's writer is to run after the call.
uint32_t quavox_on_call(uint32_t ax, uint32_t bx, uint32_t dx);
void quavox_on_tick();
void quavox_on_card();
// From the linker script: the bytes from the program segment prefix to
// the end of the resident part, in paragraphs.
extern uint8_t __resident_paragraphs[];
// ... and to the end of the trace room, kept only when the driver traces.
extern uint8_t __trace_paragraphs[];
}

namespace quavox {

// The unit, made at load with the number of voices the options give.
soundunit::UnitCore& make_unit(int voices);
// The card the driver plays through, and the room its buffer lies in.
Card& resident_card();
uint8_t* buffer_room();

}  // namespace quavox
