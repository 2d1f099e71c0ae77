#pragma once
#include <memory>
#include <unordered_map>

#include "machine/stdio.h"

namespace pc {

// The emulated PC's streams for the seam's C library (clib/): as many as a
// program opens, DOS's handles being the bound, each a block of its own.
class StreamPool {
public:
    StreamPool();
    ~StreamPool();
    StreamPool(const StreamPool&) = delete;
    StreamPool& operator=(const StreamPool&) = delete;

    machine::Stream* take();
    void give_back(machine::Stream* stream);
    bool holds(const machine::Stream* stream) const;

    // At program end, as the C library's exit does.
    void close_all(machine::Machine& machine);

private:
    std::unordered_map<const machine::Stream*, std::unique_ptr<machine::Stream>> streams_;
};

}  // namespace pc
