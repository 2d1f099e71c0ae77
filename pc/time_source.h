#pragma once
#include <cstdint>

namespace pc {

// The time of day as DOS tells it. Tests give a clock of their own and move it.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual uint64_t now_ms() = 0;  // milliseconds since midnight
    // Called when a program polls the time in a loop: a real clock sleeps a
    // little, so the loop does not spin; a test clock may step.
    virtual void idle() {}
    // Lets time go by, as a slow disk makes a call take: a real clock
    // sleeps, a test clock moves on at once.
    virtual void pass_ms(uint64_t ms) = 0;
};

class SystemTime : public TimeSource {
public:
    uint64_t now_ms() override;
    void idle() override;
    void pass_ms(uint64_t ms) override;
};

}  // namespace pc
