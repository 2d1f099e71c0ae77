/*
 * Synthesises a drum loop from sine waves and noise. drum_loop walks text patterns step by step,
 * turns each step into a frame position and calls kick, snare or hat to mix a hit into the shared
 * track there. Snares and hats draw from a single noise generator, and the finished loop is
 * levelled once at the end.
 */
#include "tools/drums.h"

#include <cmath>

namespace tools::synth {

namespace {

constexpr double k_beat_s = 0.5;
// Four steps make a beat, so a step lasts 0.125 s.
constexpr int k_steps_per_bar = 16;
constexpr int k_bars = 2;

void kick(Track& track, long at) {
    double phase = 0.0;
    long n = long(0.45 * track.rate_hz);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / track.rate_hz;
        // The pitch drops from 158 Hz towards 48 Hz, so the phase is summed frame by frame.
        double hz = 48.0 + 110.0 * std::exp(-t / 0.035);
        phase += 2 * k_pi * hz / track.rate_hz;
        // The click fades out over 40 frames whatever the rate, so it is shorter in time at higher
        // rates.
        double click = i < 40 ? 0.3 * (1.0 - double(i) / 40.0) : 0.0;
        track.add(at + i, float((std::sin(phase) + click) * std::exp(-t / 0.22)), 0.0f, true);
    }
}

void snare(Track& track, long at, Noise& noise, double level) {
    Resonator body;
    body.set(1800, 2400, track.rate_hz);
    long n = long(0.3 * track.rate_hz);
    double prev = 0.0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / track.rate_hz;
        double tone = 0.45 * std::sin(2 * k_pi * 185.0 * t) * std::exp(-t / 0.05);
        double raw = noise.next();
        double bright = raw - prev;  // a first difference lifts the high end
        prev = raw;
        double rattle = body.step(float(bright)) * 1.4 * std::exp(-t / 0.09);
        track.add(at + i, float(level * (tone + rattle)), 0.0f, true);
    }
}

void hat(Track& track, long at, Noise& noise, double decay_s, double level) {
    // Six decay times take the hiss down to e^-6, about 0.25% of its start: 0.108 s for a closed
    // hat, 0.72 s for an open one.
    long n = long(decay_s * 6 * track.rate_hz);
    double p1 = 0.0, p2 = 0.0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / track.rate_hz;
        double raw = noise.next();
        double high = raw - 2 * p1 + p2;  // second difference: only the hiss
        p2 = p1;
        p1 = raw;
        track.add(at + i, float(level * 0.25 * high * std::exp(-t / decay_s)), 0.0f, true);
    }
}

}  // namespace

Track drum_loop(int rate_hz) {
    const int steps = k_steps_per_bar * k_bars;
    const double step_s = k_beat_s / 4;
    Track track(rate_hz, steps * step_s, false);
    // The hits take their noise from this one generator in turn, so adding or moving a snare or
    // hat changes the noise of those after it.
    Noise noise(0xd1ce);
    // One row per bar: K kick, S snare, s ghost snare, h closed hat, o open hat.
    const char* kicks[k_bars] = {"K..K....K.K.....", "K......K.K..K..."};
    const char* snares[k_bars] = {"....S.......S...", "....S..s....S..s"};
    const char* hats[k_bars] = {"h.h.h.h.h.h.h.o.", "h.h.h.h.h.h.hho."};
    for (int bar = 0; bar < k_bars; ++bar) {
        for (int s = 0; s < k_steps_per_bar; ++s) {
            // Each position is rounded from the loop's start, so errors do not pile up: at 22050
            // Hz step 1 falls on frame 2756 and step 31 on 85444.
            long at = std::lround((bar * k_steps_per_bar + s) * step_s * rate_hz);
            if (kicks[bar][s] == 'K') kick(track, at);
            if (snares[bar][s] == 'S') snare(track, at, noise, 1.0);
            if (snares[bar][s] == 's') snare(track, at, noise, 0.3);
            if (hats[bar][s] == 'h') hat(track, at, noise, 0.018, s % 4 == 0 ? 1.0 : 0.7);
            if (hats[bar][s] == 'o') hat(track, at, noise, 0.12, 0.8);
        }
    }
    // The ends are not faded, as that would put a dip at the seam.
    normalise(track, 0.9f);
    return track;
}

}  // namespace tools::synth
