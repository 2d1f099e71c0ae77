#pragma once
#include <stddef.h>

#include "machine/stdio.h"
#include "textrules/text_stream.h"

// The seam's C library (streams, console output) is written once in clib/,
// over the seam's own DOS services; each machine compiles it in and gives
// only what follows. Freestanding, as the DOS build needs.
struct machine::Stream : textrules::StreamState {};

namespace clib {

// The machine's pool of streams. take_stream gives a stream no one holds,
// from then on the program's; null, with the DOS error too many files as the
// last error, when the pool has none left. give_back_stream makes it free
// again. is_open_stream tells whether a stream is one the pool handed out
// and has not had back: anything else a program passes is refused.
machine::Stream* take_stream(machine::Machine& machine);
void give_back_stream(machine::Machine& machine, machine::Stream* stream);
bool is_open_stream(machine::Machine& machine, const machine::Stream* stream);

// Bytes of standard output as they are, CR LF already in (console_write
// puts it there and never splits a CR LF it made).
void write_standard_output(machine::Machine& machine, const char* bytes, int count);

}  // namespace clib
