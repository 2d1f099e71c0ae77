#pragma once
#include <stdint.h>

// What a sound card plays of the rate the timer was set for. Plain C++
// that the host's tests compile too.
namespace quavox {

struct CardRate {
    uint32_t rate_hz = 0;        // frames a second the card really plays
    uint8_t time_constant = 0;   // DSP 3's rate byte
    bool high_speed = false;     // DSP 3: beyond what its normal mode plays
};

// DSP 4 plays the rate itself, from 5000 to 44100 Hz.
CardRate dsp4_rate(uint32_t asked_hz);

// DSP 3 plays stereo by a time constant for twice the rate (256 - 10^6 /
// samples a second), from 4000 to 22050 Hz asked: near, not at, the rate
// asked (22050 Hz plays at 21739 Hz). Above 23 kHz of samples a second
// it needs its high-speed mode.
CardRate dsp3_stereo_rate(uint32_t asked_hz);

}  // namespace quavox
