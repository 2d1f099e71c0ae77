/*
 * Builds sounds by mixing into floating-point tracks and turns the finished track into interleaved
 * audio. add_note sums the sine partials of a Timbre and passes each sample to Track::add, which
 * pans it and adds it to what is there, so notes may overlap. Sums can go past full scale while
 * mixing; normalise brings the whole track to a chosen peak afterwards. Noise and Resonator carry
 * state from one sample to the next, so their output depends on the order and number of calls.
 */
#include "tools/synth.h"

#include <algorithm>
#include <cmath>

namespace tools::synth {

Track::Track(int rate, double seconds, bool stereo) : rate_hz(rate) {
    size_t frames = size_t(std::lround(seconds * rate));
    left.assign(frames, 0.0f);
    // stereo() is judged by `right` holding anything, so a stereo track of zero frames counts as
    // mono.
    if (stereo) right.assign(frames, 0.0f);
}

void Track::add(long frame, float sample, float pan, bool wrap) {
    long n = long(frames());
    // An empty track would make the wrap below divide by zero.
    if (n == 0) return;
    // The remainder keeps the sign of the dividend in C++, hence the second step: with 100 frames,
    // -1 becomes 99 and 205 becomes 5.
    if (wrap) frame = ((frame % n) + n) % n;
    // Samples off either end are dropped, so a note's tail may run past the track.
    if (frame < 0 || frame >= n) return;
    if (!stereo()) {
        left[size_t(frame)] += sample;
        return;
    }
    // Constant-power panning: a centred sound is as loud as one at a side.
    double angle = (double(pan) + 1.0) * k_pi / 4.0;
    // The factor sqrt(2) gives a centred sound a gain of 1 in both channels, the same as in mono.
    // At pan -1 the left gain is about 1.41 and the right 0.
    left[size_t(frame)] += float(sample * std::cos(angle) * std::sqrt(2.0));
    right[size_t(frame)] += float(sample * std::sin(angle) * std::sqrt(2.0));
}

// Both channels share one scale, which keeps the stereo balance.
void normalise(Track& track, float peak) {
    float largest = 0.0f;
    for (float s : track.left) largest = std::max(largest, std::fabs(s));
    for (float s : track.right) largest = std::max(largest, std::fabs(s));
    // A silent track stays as it is; there is no peak to divide by.
    if (largest <= 0.0f) return;
    float scale = peak / largest;
    for (float& s : track.left) s *= scale;
    for (float& s : track.right) s *= scale;
}

void fade_ends(Track& track, double seconds) {
    // At most half the track, so that the two fades never overlap. 0.005 s at 8000 Hz is 40
    // frames.
    size_t n = std::min(track.frames() / 2, size_t(seconds * track.rate_hz));
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        size_t end = track.frames() - 1 - i;
        track.left[i] *= g;
        track.left[end] *= g;
        if (track.stereo()) {
            track.right[i] *= g;
            track.right[end] *= g;
        }
    }
}

Audio to_audio(const Track& track) {
    Audio audio;
    audio.rate_hz = track.rate_hz;
    audio.channels = track.stereo() ? 2 : 1;
    audio.samples.reserve(track.frames() * size_t(audio.channels));
    for (size_t i = 0; i < track.frames(); ++i) {
        audio.samples.push_back(track.left[i]);
        if (track.stereo()) audio.samples.push_back(track.right[i]);
    }
    return audio;
}

// Equal temperament from note 69 at 440 Hz: 12 notes up doubles the frequency, so note 81 is 880
// Hz.
double note_hz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

Timbre piano_timbre() {
    // Higher partials die away sooner, so the tone mellows as it rings.
    return Timbre{{{1, 1.0, 1.2}, {2, 0.45, 0.8}, {3, 0.25, 0.5}, {4, 0.12, 0.35}, {5, 0.08, 0.25}, {6, 0.04, 0.2}},
                  0.004, 0.08};
}

Timbre organ_timbre() {
    return Timbre{{{1, 1.0, 0}, {2, 0.6, 0}, {3, 0.35, 0}, {4, 0.3, 0}, {6, 0.15, 0}, {8, 0.12, 0}}, 0.02, 0.06};
}

Timbre bell_timbre() {
    // Inharmonic partials with the longest decay on the lowest: a struck bell.
    return Timbre{{{0.56, 1.0, 2.2},
                   {0.92, 0.67, 1.6},
                   {1.19, 1.0, 1.1},
                   {1.71, 1.3, 0.9},
                   {2.0, 1.3, 0.7},
                   {2.74, 1.0, 0.5},
                   {3.0, 0.9, 0.4},
                   {3.76, 0.6, 0.3},
                   {4.07, 0.8, 0.25}},
                  0.002, 0.1};
}

Timbre square_timbre() {
    Timbre t;
    for (int h = 1; h <= 15; h += 2) t.partials.push_back({double(h), 1.0 / h, 0});
    t.attack_s = 0.003;
    t.release_s = 0.02;
    return t;
}

Timbre triangle_timbre() {
    Timbre t;
    // Levels fall with the square of the harmonic: the third has 1/9 here against 1/3 in the
    // square timbre.
    for (int h = 1; h <= 9; h += 2) t.partials.push_back({double(h), 1.0 / (h * h), 0});
    t.attack_s = 0.01;
    t.release_s = 0.04;
    return t;
}

void add_note(Track& track, double start_s, double length_s, double hz, double level, const Timbre& timbre,
              float pan, double vibrato_hz, double vibrato_depth) {
    double rate = track.rate_hz;
    long first = std::lround(start_s * rate);
    // The release comes after length_s, so a note sounds for longer than its nominal length.
    long count = std::lround((length_s + timbre.release_s) * rate);
    std::vector<double> phases(timbre.partials.size(), 0.0);
    for (long i = 0; i < count; ++i) {
        double t = double(i) / rate;
        double env = std::min(1.0, t / timbre.attack_s);
        // With a release of 0.08 s, the note is at half strength 0.04 s after its end.
        if (t > length_s) env *= std::max(0.0, 1.0 - (t - length_s) / timbre.release_s);
        double bend = 1.0 + vibrato_depth * std::sin(2 * k_pi * vibrato_hz * t);
        double sum = 0.0;
        for (size_t p = 0; p < timbre.partials.size(); ++p) {
            const Partial& part = timbre.partials[p];
            double f = hz * part.ratio * bend;
            // Tested at each sample because vibrato moves the frequency; at 8000 Hz the limit is
            // 3600 Hz.
            if (f >= 0.45 * rate) continue;
            // The phase is accumulated rather than computed from t, so that a change of frequency
            // bends the pitch without a jump in the wave.
            phases[p] += 2 * k_pi * f / rate;
            double decay = part.decay_s > 0 ? std::exp(-t / part.decay_s) : 1.0;
            sum += part.level * decay * std::sin(phases[p]);
        }
        track.add(first + i, float(level * env * sum), pan);
    }
}

float Noise::next() {
    // xorshift32: cheap, and the same on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state is never 0, as the constructor replaces a zero seed and the shifts cannot reach 0
    // from another value. Dividing by 2^31 gives 0 to 2, which is then centred on 0.
    return float(double(state_) / 2147483648.0 - 1.0);
}

// Changes only the coefficients and keeps the past outputs, so a filter can be retuned between
// samples while it sounds.
void Resonator::set(double hz, double bandwidth_hz, int rate_hz) {
    double t = 1.0 / rate_hz;
    c_ = -std::exp(-2 * k_pi * bandwidth_hz * t);
    b_ = 2 * std::exp(-k_pi * bandwidth_hz * t) * std::cos(2 * k_pi * hz * t);
    // For a constant input the output settles at a / (1 - b - c) times it, which this makes 1.
    a_ = 1 - b_ - c_;
}

float Resonator::step(float in) {
    double y = a_ * in + b_ * y1_ + c_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return float(y);
}

}  // namespace tools::synth
