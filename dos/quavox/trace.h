#pragma once
#include <stdint.h>

#include "machine/regs.h"

// The resident driver's trace (load option TRACE=FILE): one line per
// driver call, in the host trace's words, appended to FILE. A line is
// kept in a resident buffer inside the call and written when DOS may be
// called: at the end of the same call when DOS is not busy (InDOS and the
// critical-error flag both 0), else at the next call that finds it free,
// and at the latest when a program ends (interrupt 21h, functions 00h,
// 31h and 4Ch). The writer runs on a stack of its own, as the driver's
// own process (its PSP), with Ctrl-C and critical errors answered by the
// driver so that neither can end a program from inside it. A full buffer
// is said in the file where the lost calls were.
//
// All of it (code, buffer, stack) lies in the trace room, which DOS keeps
// only when the driver traces: the resident part reaches it only while
// quavox_trace_on is set.
extern "C" {
extern uint8_t quavox_trace_on;  // in the resident part
// The trace's state, at the same offsets in every copy of QUAVOX.COM, so
// that the one that unloads the driver can read it.
extern uint8_t quavox_trace_flushing;  // a write under way (read by the 21h stub)
extern uint16_t quavox_trace_handle;
extern uint16_t quavox_trace_psp;      // the driver's own program segment
extern uint16_t quavox_trace_used;     // bytes waiting in the buffer
extern uint32_t quavox_trace_lost;     // calls not kept since the last write
extern uint32_t quavox_trace_indos;    // DOS's InDOS flag (offset, then segment)
extern uint32_t quavox_previous_dos;   // interrupt 21h before the driver's
extern uint8_t quavox_trace_buffer[];
void quavox_dos_hook();                // the interrupt 21h stub
void quavox_trace_ignore_break();      // 23h while writing: go on
void quavox_trace_fail_error();        // 24h while writing: fail the call

// From the call's C++ while tracing: keeps the call's line (interrupts off).
void quavox_trace_add(const machine::Regs& regs);
// Nonzero when lines wait and DOS may be called now; the writer is then
// reserved for the caller, which runs quavox_trace_write.
uint32_t quavox_trace_wanted();
void quavox_trace_write();
}

namespace quavox {

constexpr uint16_t k_trace_buffer_bytes = 1024;

}  // namespace quavox
