#pragma once
#include <string>

#include "machine/regs.h"

// A file to which every call of the unit is appended as one line, before
// the call takes effect, so that whoever reads it while the program runs
// sees each call as soon as it is made.
namespace soundunit {

// The line for a call, without its line end, as the core writes it
// (soundunit/core/trace_text.h).
std::string trace_line(const machine::Regs& regs);

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens `path` for appending; "" or what went wrong. An empty path
    // traces nothing.
    std::string open(const std::string& path);
    // Whether lines are written: without a file, none is made.
    bool on() const { return fd_ >= 0; }
    // One write per line, so that lines never interleave and nothing
    // waits in a buffer. Returns "" or what went wrong; after a failed
    // write the trace is closed.
    std::string write_line(const std::string& line);

private:
    int fd_ = -1;
};

}  // namespace soundunit
