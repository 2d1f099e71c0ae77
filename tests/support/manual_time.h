#pragma once
#include <cstdint>

#include "pc/time_source.h"

namespace support {

// A clock the test moves: polling it in a loop steps it a little, so a
// program waiting for time to pass does not spin for ever.
class ManualTime : public pc::TimeSource {
public:
    explicit ManualTime(uint64_t start_ms = 12 * 3600 * 1000ull) : ms_(start_ms) {}
    uint64_t now_ms() override { return ms_; }
    void idle() override { ms_ += step_ms_; }
    void pass_ms(uint64_t ms) override { ms_ += ms; }
    void advance(uint64_t ms) { ms_ += ms; }

private:
    uint64_t ms_;
    uint64_t step_ms_ = 10;
};

}  // namespace support
