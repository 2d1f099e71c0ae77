#include "soundunit/core/timer.h"

// In whole numbers, hundredths where the clients' constants have them: the
// driver's handlers run inside interrupts, where the coprocessor's state is
// the interrupted program's.
namespace soundunit {

namespace {
constexpr uint32_t k_fast_ticks = 625000;
constexpr uint32_t k_slow_ticks_100 = 20833333;  // 208333.33
constexpr uint32_t k_slow_offset_100 = 1933;     // 19.33
constexpr uint32_t k_fast_offset = 5;
constexpr uint32_t k_fast_from_ticks = 16448;  // the lowest tick rate of the fast range
constexpr uint32_t k_largest_timer = 255;

uint32_t at_least_one(uint32_t n) { return n == 0 ? 1 : n; }
}  // namespace

uint8_t timer_for_rate(uint32_t rate_hz, uint32_t factor) {
    // factor and rate are at most 255 and 65535 as the status block holds
    // them; ticks beyond 32 bits would be far in the fast range's zero.
    uint64_t wide = uint64_t(at_least_one(factor)) * at_least_one(rate_hz);
    if (wide > k_fast_ticks) return 0;
    auto ticks = uint32_t(wide);
    uint32_t t = 0;
    if (ticks >= k_fast_from_ticks) {
        // 625000 / ticks - 5, rounded to nearest; below 0 is 0.
        uint32_t tenths = 10 * k_fast_ticks / ticks;  // floor of ten times the quotient
        t = tenths + 5 >= 10 * k_fast_offset ? (tenths + 5 - 10 * k_fast_offset) / 10 : 0;
    } else {
        // 208333.33 / ticks + 19.33, rounded to nearest.
        t = (k_slow_ticks_100 + (k_slow_offset_100 + 50) * ticks) / (100 * ticks);
    }
    return uint8_t(t > k_largest_timer ? k_largest_timer : t);
}

uint32_t rate_for_timer(uint8_t timer, uint32_t factor) {
    // The two ranges meet at 32 and 33; the fast one is taken up to 32.
    // rate = ticks / factor, rounded to nearest: (2n + d) / 2d.
    uint32_t f = at_least_one(factor);
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    if (timer <= 32) {
        numerator = k_fast_ticks;
        denominator = (uint32_t(timer) + k_fast_offset) * f;
    } else {
        numerator = k_slow_ticks_100;
        denominator = (uint32_t(timer) * 100 - k_slow_offset_100) * f;
    }
    uint32_t rate = (2 * numerator + denominator) / (2 * denominator);
    if (rate < k_min_timer_rate_hz) return k_min_timer_rate_hz;
    if (rate > k_max_timer_rate_hz) return k_max_timer_rate_hz;
    return rate;
}

}  // namespace soundunit
