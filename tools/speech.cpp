#include "tools/speech.h"

#include <algorithm>
#include <cmath>

namespace tools::synth {

namespace {

// One sound of the phrase: formant targets, how long it lasts, and how much
// voice, aspiration and frication it has.
struct Phone {
    double f1, f2, f3;
    double length_s;
    double voice;
    double aspiration;
    double frication;
    double pitch_hz;
};

// Formant values are those of a male voice for each vowel and sonorant.
const Phone k_phrase[] = {
    {500, 1500, 2500, 0.06, 0.0, 0.0, 0.0, 120},   // silence
    {530, 1840, 2480, 0.07, 0.0, 0.6, 0.0, 125},   // h
    {530, 1840, 2480, 0.11, 1.0, 0.0, 0.0, 135},   // e
    {330, 1050, 2800, 0.07, 0.65, 0.0, 0.0, 132},  // l
    {550, 950, 2450, 0.11, 1.0, 0.0, 0.0, 128},    // o
    {380, 800, 2300, 0.12, 0.9, 0.0, 0.0, 110},    // -u (glide of the diphthong)
    {380, 800, 2300, 0.12, 0.0, 0.0, 0.0, 110},    // comma pause
    {290, 610, 2150, 0.07, 0.6, 0.0, 0.0, 130},    // w
    {490, 1350, 1690, 0.18, 1.0, 0.0, 0.0, 122},   // er
    {330, 1050, 2800, 0.08, 0.65, 0.0, 0.0, 108},  // l
    {250, 1700, 2600, 0.05, 0.15, 0.0, 0.0, 100},  // d closure
    {300, 1700, 2600, 0.02, 0.2, 0.0, 0.7, 98},    // d release
    {500, 1500, 2500, 0.12, 0.0, 0.0, 0.0, 95},    // silence
};
constexpr int k_phones = sizeof k_phrase / sizeof k_phrase[0];

// The value of a phone field at a time: targets are held through the middle
// of each phone and glide linearly across the boundaries.
double glide(double t, double Phone::*field, double transition_s) {
    double start = 0.0;
    for (int i = 0; i < k_phones; ++i) {
        double end = start + k_phrase[i].length_s;
        if (t < end || i == k_phones - 1) {
            double value = k_phrase[i].*field;
            if (i + 1 < k_phones && t > end - transition_s / 2) {
                double mix = (t - (end - transition_s / 2)) / transition_s;
                value += (k_phrase[i + 1].*field - k_phrase[i].*field) * mix;
            }
            if (i > 0 && t < start + transition_s / 2) {
                double mix = (start + transition_s / 2 - t) / transition_s;
                value += (k_phrase[i - 1].*field - k_phrase[i].*field) * mix;
            }
            return value;
        }
        start = end;
    }
    return k_phrase[k_phones - 1].*field;
}

// Rosenberg's glottal pulse: the airflow of one period of the vocal folds.
double glottal_flow(double phase) {
    const double open = 0.4, closing = 0.16;
    if (phase < open) return 0.5 * (1 - std::cos(k_pi * phase / open));
    if (phase < open + closing) return std::cos(k_pi * (phase - open) / (2 * closing));
    return 0.0;
}

}  // namespace

Track spoken_phrase(int rate_hz) {
    double total = 0.0;
    for (const Phone& p : k_phrase) total += p.length_s;
    Track track(rate_hz, total, false);
    Resonator formants[4];
    Resonator frication_band;
    frication_band.set(3500, 1500, rate_hz);
    Noise noise(0x5eed);
    double phase = 0.0, last_flow = 0.0;
    for (size_t i = 0; i < track.frames(); ++i) {
        double t = track.seconds_of(i);
        formants[0].set(glide(t, &Phone::f1, 0.05), 60, rate_hz);
        formants[1].set(glide(t, &Phone::f2, 0.05), 90, rate_hz);
        formants[2].set(glide(t, &Phone::f3, 0.05), 150, rate_hz);
        formants[3].set(3500, 250, rate_hz);
        double pitch = glide(t, &Phone::pitch_hz, 0.1) * (1.0 + 0.01 * std::sin(2 * k_pi * 5.0 * t));
        phase += pitch / rate_hz;
        if (phase >= 1.0) phase -= 1.0;
        double flow = glottal_flow(phase);
        // The lips radiate the derivative of the airflow.
        double source = (flow - last_flow) * rate_hz / 1000.0;
        last_flow = flow;
        double voice = glide(t, &Phone::voice, 0.03);
        double aspiration = glide(t, &Phone::aspiration, 0.03);
        double excitation = voice * source + aspiration * 0.3 * noise.next();
        float out = float(excitation);
        for (Resonator& r : formants) out = r.step(out);
        double frication = glide(t, &Phone::frication, 0.01);
        out += float(frication * 0.3 * frication_band.step(noise.next()));
        track.left[i] = out;
    }
    normalise(track, 0.85f);
    fade_ends(track, 0.005);
    return track;
}

}  // namespace tools::synth
