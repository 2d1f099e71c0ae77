// The pool of streams that the seam's C library takes its streams from.
#include "pc/stream_pool.h"

#include <vector>

#include "clib/machine_parts.h"
#include "machine/stdio.h"

namespace pc {

// Owns streams in a map keyed by their own address: take hands out a bare pointer, valid until
// give_back destroys the stream.
StreamPool::StreamPool() = default;
StreamPool::~StreamPool() = default;

machine::Stream* StreamPool::take() {
    auto stream = std::make_unique<machine::Stream>();
    machine::Stream* raw = stream.get();
    streams_[raw] = std::move(stream);
    return raw;
}

void StreamPool::give_back(machine::Stream* stream) { streams_.erase(stream); }

bool StreamPool::holds(const machine::Stream* stream) const { return streams_.count(stream) != 0; }

void StreamPool::close_all(machine::Machine& machine) {
    // give_back erases map entries, which would invalidate a loop's iterator, so the pointers are
    // copied before closing starts.
    std::vector<machine::Stream*> open;
    for (auto& entry : streams_) open.push_back(entry.second.get());
    for (machine::Stream* stream : open) machine::fclose(machine, stream);
}

}  // namespace pc
