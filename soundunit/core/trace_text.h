#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/regs.h"

// The text of the unit's trace, one line per driver call, the same on both
// machines so that their traces compare line for line. Plain formatting
// into fixed room: the resident driver builds its lines inside the call.
namespace soundunit {

// Room for the longest line and its line end.
constexpr size_t k_trace_line_room = 32;

// The line for a call, without its line end: "set_level 20", "set_sound
// 1A2B:0014", ... and "call AH AL BL BH" in hex for any other function.
// Gives its length; the text is cut to `room` - 1 bytes and ended by a 0.
size_t trace_text(const machine::Regs& regs, char* out, size_t room);

// The line said in place of the calls a full buffer could not keep:
// "... 12 calls lost: the trace buffer was full". Cut and ended likewise.
size_t trace_lost_text(uint32_t lost, char* out, size_t room);

}  // namespace soundunit
