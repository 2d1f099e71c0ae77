/*
 * Clamps the rate asked for to what the DSP takes and, for a DSP 3, computes back the rate that a
 * whole number of microseconds per sample really gives.
 */
#include "dos/quavox/card_rate.h"

namespace quavox {

namespace {

constexpr uint32_t k_dsp4_lowest_hz = 5000;
constexpr uint32_t k_dsp4_highest_hz = 44100;
constexpr uint32_t k_dsp3_lowest_hz = 4000;
constexpr uint32_t k_dsp3_highest_stereo_hz = 22050;
constexpr uint32_t k_dsp3_normal_samples_hz = 23000;
constexpr uint32_t k_microsecond_hz = 1000000;

uint32_t within(uint32_t v, uint32_t low, uint32_t high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

CardRate dsp4_rate(uint32_t asked_hz) {
    CardRate r;
    r.rate_hz = within(asked_hz, k_dsp4_lowest_hz, k_dsp4_highest_hz);
    return r;
}

CardRate dsp3_stereo_rate(uint32_t asked_hz) {
    uint32_t samples_hz = 2 * within(asked_hz, k_dsp3_lowest_hz, k_dsp3_highest_stereo_hz);
    uint32_t period_us = (k_microsecond_hz + samples_hz / 2) / samples_hz;  // nearest
    CardRate r;
    // The clamp keeps the period between 23 and 125, so this fits a byte. 11025 Hz asked makes
    // 22050 samples, 45 us, constant 211 and 11111 Hz played.
    r.time_constant = uint8_t(256 - period_us);
    uint32_t played_samples_hz = (k_microsecond_hz + period_us / 2) / period_us;
    r.rate_hz = played_samples_hz / 2;
    r.high_speed = played_samples_hz > k_dsp3_normal_samples_hz;
    return r;
}

}  // namespace quavox
