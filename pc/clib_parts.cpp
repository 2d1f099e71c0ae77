// What the emulated PC gives the seam's C library (clib/): its pool of
// streams and its standard output.
#include "clib/machine_parts.h"
#include "pc/machine.h"

namespace clib {

machine::Stream* take_stream(machine::Machine& m) { return m.streams().take(); }
void give_back_stream(machine::Machine& m, machine::Stream* stream) { m.streams().give_back(stream); }
bool is_open_stream(machine::Machine& m, const machine::Stream* stream) { return m.streams().holds(stream); }

void write_standard_output(machine::Machine& m, const char* bytes, int count) {
    m.console().write_standard_output(bytes, count);
}

}  // namespace clib
