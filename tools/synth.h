#pragma once
#include <cstdint>
#include <vector>

#include "tools/audio.h"

// Small building blocks for the demo sounds: a track to mix into, notes
// made of partials, noise and resonators. Everything is deterministic, so
// that every build makes the same bytes.
namespace tools::synth {

constexpr double k_pi = 3.14159265358979323846;

// A mixing buffer, mono or stereo, of a fixed length in frames.
struct Track {
    int rate_hz = 0;
    std::vector<float> left, right;  // right stays empty for mono

    Track(int rate, double seconds, bool stereo);
    size_t frames() const { return left.size(); }
    bool stereo() const { return !right.empty(); }
    double seconds_of(size_t frame) const { return double(frame) / rate_hz; }
    // Mixes a sample in at a frame, panned from -1 (left) to 1 (right);
    // `wrap` folds frames past the end back to the start, for loops.
    void add(long frame, float sample, float pan = 0.0f, bool wrap = false);
};

// Scales the track so that its largest sample is `peak`.
void normalise(Track& track, float peak);
// Short linear fades at both ends, against clicks.
void fade_ends(Track& track, double seconds);
Audio to_audio(const Track& track);

double note_hz(int midi_note);

// A pitched note as a sum of partials, each a multiple of the fundamental
// with its own level and decay time (0: no decay).
struct Partial {
    double ratio;
    double level;
    double decay_s;
};
struct Timbre {
    std::vector<Partial> partials;
    double attack_s = 0.005;
    double release_s = 0.03;
};
Timbre piano_timbre();
Timbre organ_timbre();
Timbre bell_timbre();
Timbre square_timbre();    // odd harmonics, for a chip-like lead
Timbre triangle_timbre();  // soft, flute-like

// Adds a note; partials at or above 45% of the rate are left out, which keeps
// the sound free of aliasing.
void add_note(Track& track, double start_s, double length_s, double hz, double level, const Timbre& timbre,
              float pan = 0.0f, double vibrato_hz = 0.0, double vibrato_depth = 0.0);

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float next();

private:
    uint32_t state_;
};

// A two-pole resonator with unity gain at DC, as used for formants.
class Resonator {
public:
    void set(double hz, double bandwidth_hz, int rate_hz);
    float step(float in);

private:
    double a_ = 1, b_ = 0, c_ = 0;
    double y1_ = 0, y2_ = 0;
};

}  // namespace tools::synth
