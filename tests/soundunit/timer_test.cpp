/*
 * Checks the conversion between sample rates and timer values in both directions, including the
 * limits at either end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "soundunit/core/timer.h"

namespace {

using soundunit::rate_for_timer;
using soundunit::timer_for_rate;

// A factor multiplies the rate, and 0 counts as 1. Between 16447 and 16448 the formula changes, so
// the value rises from 32 to 33 although the rate went up.
TEST(Timer, ValueForARateAsTheClientsComputeIt) {
    struct Case {
        uint32_t rate, factor;
        int timer;
    } cases[] = {{1000, 1, 228}, {8000, 1, 45}, {16447, 1, 32}, {16448, 1, 33}, {44100, 1, 9},
                 {8000, 2, 32},  {8000, 0, 45}, {44100, 255, 0}, {1, 1, 255}};
    for (const Case& c : cases) EXPECT_EQ(timer_for_rate(c.rate, c.factor), c.timer) << c.rate << " x" << c.factor;
}

TEST(Timer, RateForAValueComesBackNearTheRateItWasComputedFor) {
    const uint32_t rates[] = {1000, 5512, 8000, 11025, 16000, 22050, 44100};
    for (uint32_t rate : rates) {
        uint32_t back = rate_for_timer(timer_for_rate(rate, 1), 1);
        // 16000 becomes 32, which reads back as 16892, 5.6 percent high.
        EXPECT_LT(std::abs(double(back) - rate) / rate, 0.1) << rate;
    }
    EXPECT_EQ(rate_for_timer(0, 1), 44100u);   // beyond the fastest rate
    EXPECT_EQ(rate_for_timer(255, 1), 1000u);  // below the slowest
    // Where the two ranges meet: 32 is the fast one's (625000 / 37), 33 the
    // slow one's (208333.33 / 13.67).
    EXPECT_EQ(rate_for_timer(32, 1), 16892u);
    EXPECT_EQ(rate_for_timer(33, 1), 15240u);
    // The factor divides the result: 16892 / 2.
    EXPECT_EQ(rate_for_timer(32, 2), 8446u);
}

}  // namespace
