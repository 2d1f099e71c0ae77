// The real PC's pool of streams for the seam's C library (clib/), and the
// program's heap.
#include <stdlib.h>

#include "clib/machine_parts.h"
#include "realpc/real_machine.h"

namespace {

// The programs keep two or three files open at most. A stream is in use
// while it holds a handle.
constexpr int k_streams = 6;
machine::Stream g_streams[k_streams];

}  // namespace

namespace clib {

machine::Stream* take_stream(machine::Machine& machine) {
    for (machine::Stream& slot : g_streams) {
        if (slot.handle < 0) return &slot;
    }
    machine.last_error = machine::k_err_too_many_files;
    return nullptr;
}

void give_back_stream(machine::Machine&, machine::Stream* stream) { stream->handle = -1; }

bool is_open_stream(machine::Machine&, const machine::Stream* stream) {
    for (const machine::Stream& slot : g_streams) {
        if (&slot == stream && slot.handle >= 0) return true;
    }
    return false;
}

}  // namespace clib

namespace machine {

void* malloc(Machine&, size_t bytes) { return ::malloc(bytes); }
void* calloc(Machine&, size_t count, size_t bytes) { return ::calloc(count, bytes); }
void free(Machine&, void* p) { ::free(p); }

}  // namespace machine

namespace realpc {

void close_all_streams(machine::Machine& machine) {
    for (machine::Stream& s : g_streams) {
        if (s.handle >= 0) machine::fclose(machine, &s);
    }
}

}  // namespace realpc
