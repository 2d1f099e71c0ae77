#pragma once
#include <cstdint>

// The sample timer. Its value is a countdown in the two ranges the clients
// compute it for: below 16448 timer ticks a second, 208333.33 / (factor x
// rate) + 19.33; above, 625000 / (factor x rate) - 5. The unit plays at the
// rate the client wrote into the status block before setting the timer; the
// value itself only matters when no rate was written.
namespace soundunit {

constexpr uint32_t k_min_timer_rate_hz = 1000;
constexpr uint32_t k_max_timer_rate_hz = 44100;

// The timer value for a rate and factor (a factor of 0 counts as 1),
// limited to 0..255 as the byte that holds it.
uint8_t timer_for_rate(uint32_t rate_hz, uint32_t factor);

// The sample rate a timer value gives, limited to the rates the timer is
// set for.
uint32_t rate_for_timer(uint8_t timer, uint32_t factor);

}  // namespace soundunit
