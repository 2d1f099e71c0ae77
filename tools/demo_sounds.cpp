/*
 * Synthesises two sets of demo sounds and returns them as named files in memory. Each tune, chord
 * or effect has a builder that places notes or samples on a Track by time in seconds; most then
 * level the finished mix and fade its ends. sound() turns a Track into the bytes of a sound file
 * at the chosen bit depth. make_demo_files and make_diskette_files call the builders with
 * different rates and depths, and append a text list made from the entries before it.
 */
#include "tools/demo_sounds.h"

#include <cmath>

#include "tools/drums.h"
#include "tools/sound_file.h"
#include "tools/speech.h"
#include "tools/synth.h"

namespace tools {

namespace {

using namespace synth;

// A tune of our own: (MIDI note, start beat, length in beats).
struct Note {
    int midi;
    double start;
    double length;
};
// The last note starts at beat 14 and lasts 2, so the melody ends at beat 16, as the bass does.
// k_tune_beats must follow if either table gets longer, because the track lengths are computed
// from it.
const Note k_tune[] = {{64, 0, 1},  {67, 1, 1},  {72, 2, 1},  {71, 3, 1}, {69, 4, 1},
                       {67, 5, 1},  {64, 6, 2},  {65, 8, 1},  {69, 9, 1}, {74, 10, 1},
                       {72, 11, 1}, {71, 12, 1}, {74, 13, 1}, {72, 14, 2}};
const Note k_bass[] = {{48, 0, 4}, {45, 4, 4}, {41, 8, 4}, {43, 12, 2}, {48, 14, 2}};
constexpr double k_tune_beats = 16;
// A quarter of a second per beat makes 240 beats a minute, and the 16 beats last 4 seconds.
constexpr double k_tune_beat_s = 0.25;

std::vector<uint8_t> sound(const Track& track, int bits) { return make_sound_file(to_audio(track), bits); }

Track beep() {
    Track t(8000, 0.25, false);
    // The note ends 0.03 s before the track does.
    add_note(t, 0, 0.22, 1000, 0.8, Timbre{{{1, 1, 0}}, 0.005, 0.02});
    return t;
}

Track tick_tock() {
    Track t(8000, 2.0, true);
    // Clicks fall at 0, 0.5, 1.0 and 1.5 s. The half second left after the last one keeps the beat
    // even when the 2-second track is repeated. Negative pan is left, positive is right.
    for (int i = 0; i < 4; ++i) {
        bool tick = i % 2 == 0;
        add_note(t, i * 0.5, 0.01, tick ? 2000 : 1300, 0.9, Timbre{{{1, 1, 0.012}, {2.7, 0.5, 0.006}}, 0.0005, 0.02},
                 tick ? -0.9f : 0.9f);
    }
    normalise(t, 0.8f);
    return t;
}

Track tune(int rate, bool stereo, bool with_bass, const Timbre& lead, float peak) {
    // 4 s of tune plus 0.3 s for the last notes to die away. Each note sounds for nine tenths of
    // its length, 0.225 s for one beat, so that neighbours stay apart.
    Track t(rate, k_tune_beats * k_tune_beat_s + 0.3, stereo);
    for (const Note& n : k_tune)
        add_note(t, n.start * k_tune_beat_s, n.length * k_tune_beat_s * 0.9, note_hz(n.midi), 0.5, lead, -0.3f);
    // A four-beat bass note gives 8 pulses, b running from 0 to 3.5. Each lasts 0.1 s and the next
    // starts after 0.125 s, so they do not overlap.
    if (with_bass) {
        // Eighth-note pulses on each bass note.
        for (const Note& n : k_bass)
            for (double b = 0; b < n.length; b += 0.5)
                add_note(t, (n.start + b) * k_tune_beat_s, 0.4 * k_tune_beat_s, note_hz(n.midi), 0.45,
                         triangle_timbre(), 0.5f);
    }
    // Levelled only once every voice is in, because overlapping notes add up.
    normalise(t, peak);
    fade_ends(t, 0.005);
    return t;
}

// The tune as a round: the second voice enters two beats later, an octave down.
Track canon() {
    // In beats, so 0.5 s. The track is lengthened by the same amount: 18 beats of 0.25 s plus 0.3
    // s make 4.8 s, enough for the late voice to finish. Taking 12 from a MIDI note halves its
    // frequency.
    const double delay = 2;
    Track t(22050, (k_tune_beats + delay) * k_tune_beat_s + 0.3, true);
    for (const Note& n : k_tune) {
        add_note(t, n.start * k_tune_beat_s, n.length * k_tune_beat_s * 0.9, note_hz(n.midi), 0.5, piano_timbre(),
                 -0.7f);
        add_note(t, (n.start + delay) * k_tune_beat_s, n.length * k_tune_beat_s * 0.9, note_hz(n.midi - 12), 0.5,
                 piano_timbre(), 0.7f);
    }
    normalise(t, 0.85f);
    fade_ends(t, 0.005);
    return t;
}

Track single_note(int rate, bool stereo, const std::vector<int>& notes, double each_s) {
    // The notes get equal slots that fill the track exactly, each sounding for 85 percent of its
    // slot: two notes at 0.5 s make a 1-second track with 0.425 s of sound in each half.
    Track t(rate, double(notes.size()) * each_s, stereo);
    for (size_t i = 0; i < notes.size(); ++i)
        add_note(t, double(i) * each_s, each_s * 0.85, note_hz(notes[i]), 0.6, piano_timbre());
    normalise(t, 0.8f);
    fade_ends(t, 0.003);
    return t;
}

// C major, strummed from the bass up and spread from left to right.
Track chord(int rate) {
    Track t(rate, 2.0, true);
    // The loop's count of 6 and its pan step belong to this table: the pan runs from -0.8 to -0.8
    // + 5 * 0.32 = 0.8. The last string starts at 0.125 s and ends at 1.825 s, inside the 2-second
    // track.
    const int notes[] = {48, 55, 60, 64, 67, 72};
    for (int i = 0; i < 6; ++i)
        add_note(t, i * 0.025, 1.7, note_hz(notes[i]), 0.4, piano_timbre(), -0.8f + 0.32f * float(i));
    normalise(t, 0.85f);
    fade_ends(t, 0.005);
    return t;
}

// A sine from 40 Hz to `to` Hz, rising evenly in pitch.
Track sweep(int rate, double to) {
    Track t(rate, 3.0, false);
    const double from = 40, seconds = 3.0;
    // Phase is summed sample by sample, because the frequency changes all the time; multiplying
    // the current frequency by the elapsed time would bend the pitch away from the intended curve.
    double phase = 0;
    for (size_t i = 0; i < t.frames(); ++i) {
        // Equal times give equal frequency ratios. From 40 to 16000 Hz the ratio is 400, so
        // halfway, at 1.5 s, the pitch is 40 * 20 = 800 Hz. `to` must stay below half the sample
        // rate, or the top of the sweep folds back down.
        double hz = from * std::pow(to / from, t.seconds_of(i) / seconds);
        phase += 2 * k_pi * hz / t.rate_hz;
        t.left[i] = float(0.6 * std::sin(phase));
    }
    fade_ends(t, 0.02);
    return t;
}

// A ball bouncing between the speakers, faster and higher as it settles.
Track ping_pong(int rate) {
    Track t(rate, 2.0, true);
    double at = 0, gap = 0.4;
    Timbre pop{{{1, 1, 0.05}, {2.4, 0.4, 0.02}}, 0.001, 0.03};
    // The gaps shrink by a fifth each time, so their sum approaches 0.4 / (1 - 0.8) = 2.0 s. The
    // limit of 1.9 must stay below that sum for the loop to end as intended: it gives 14 bounces,
    // the last at about 1.89 s and 1480 Hz.
    for (int i = 0; at < 1.9; ++i) {
        add_note(t, at, 0.02, 700 + 60 * i, 0.8, pop, i % 2 ? 0.85f : -0.85f);
        at += gap;
        gap *= 0.8;
    }
    normalise(t, 0.85f);
    return t;
}

// An organ chord whose partials circle between the speakers.
Track organ(int rate) {
    Track t(rate, 2.0, true);
    // The chord is first mixed in mono, because add_note takes one pan for a whole note while this
    // one moves with every sample. Both tracks need the same rate and length, since one index
    // serves both. The pan swings 0.6 to either side, 0.9 times a second.
    Track dry(rate, 2.0, false);
    for (int n : {48, 52, 55, 60}) add_note(dry, 0, 1.85, note_hz(n), 0.3, organ_timbre(), 0, 6.0, 0.002);
    for (size_t i = 0; i < t.frames(); ++i) {
        float pan = float(0.6 * std::sin(2 * k_pi * 0.9 * t.seconds_of(i)));
        t.add(long(i), dry.left[i], pan);
    }
    normalise(t, 0.85f);
    fade_ends(t, 0.01);
    return t;
}

Track bell(int rate) {
    Track t(rate, 2.5, false);
    add_note(t, 0, 2.3, 880, 0.5, bell_timbre());
    normalise(t, 0.85f);
    fade_ends(t, 0.005);
    return t;
}

// A low buzz under a header whose kind is 2: listen's list view shows it, its
// information view leaves it out.
std::vector<uint8_t> not_a_sound() {
    Track t(11025, 0.5, false);
    add_note(t, 0, 0.45, 110, 0.6, square_timbre());
    std::vector<uint8_t> bytes = sound(t, 8);
    // Patched after the file is built, so that everything but the kind is that of an ordinary
    // 8-bit mono sound.
    bytes[0] = 2;
    return bytes;
}

std::vector<uint8_t> about_text(const std::vector<DemoFile>& files) {
    std::string text = "Demo sounds for listen, made by the build.\r\n\r\n";
    // Pads names to a column of 13: "BEEP.QV1" gets 5 spaces and a full 8.3 name of 12 characters
    // gets 1. Names must not be longer than 13, because the subtraction is unsigned and would wrap
    // to a huge count.
    for (const DemoFile& f : files) text += f.name + std::string(13 - f.name.size(), ' ') + f.description + "\r\n";
    text += "\r\nThis file is not a sound: listen lists only *.QV? files.\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<DemoFile> make_demo_files() {
    // The descriptions repeat by hand the rate, depth and channels passed to the builders, so both
    // must be changed together; ABOUT.TXT shows these texts.
    std::vector<DemoFile> files = {
        {"BEEP.QV1", "1 kHz beep, 8000 Hz 8-bit mono", sound(beep(), 8)},
        {"TICKTOCK.QV1", "clock ticking left and right, 8000 Hz 8-bit stereo", sound(tick_tock(), 8)},
        {"HELLO.QV1", "\"hello, world\" by formant synthesis, 11025 Hz 8-bit mono",
         sound(synth::spoken_phrase(11025), 8)},
        {"SONG.QV1", "a tune, square lead, 11025 Hz 8-bit mono", sound(tune(11025, false, false, square_timbre(), 0.6f), 8)},
        {"SONG.QV2", "the tune with a bass line, 16000 Hz 16-bit stereo",
         sound(tune(16000, true, true, triangle_timbre(), 0.85f), 16)},
        {"SONGS.QV1", "the tune as a round, 22050 Hz 8-bit stereo", sound(canon(), 8)},
        {"A.QV1", "the note A, 8000 Hz 16-bit stereo", sound(single_note(8000, true, {69}, 1.0), 16)},
        {"A-B.QV1", "the notes A and B, 32000 Hz 16-bit mono", sound(single_note(32000, false, {69, 71}, 0.5), 16)},
        {"CHORD.QV1", "a strummed C major chord, 22050 Hz 16-bit stereo", sound(chord(22050), 16)},
        {"SWEEP.QV1", "a sine sweep from 40 Hz to 16 kHz, 44100 Hz 16-bit mono", sound(sweep(44100, 16000), 16)},
        {"DRUMLOOP.QV1", "two bars of drums that loop seamlessly, 22050 Hz 16-bit mono",
         sound(synth::drum_loop(22050), 16)},
        {"PINGPONG.QV1", "a ball bouncing between the speakers, 32000 Hz 16-bit stereo", sound(ping_pong(32000), 16)},
        {"ORGAN.QV1", "an organ chord circling the room, 44100 Hz 8-bit stereo", sound(organ(44100), 8)},
        {"BELL.QV", "a struck bell, 16000 Hz 8-bit mono", sound(bell(16000), 8)},
        {"NOTSOUND.QV1", "kind 2, not a sound: left out of the information view", not_a_sound()},
        {"EMPTY.QV1", "an empty file: never listed", {}},
    };
    // The list is built before the entry is added, so ABOUT.TXT does not name itself.
    files.push_back({"ABOUT.TXT", "this list", about_text(files)});
    return files;
}

// Rates a sound card of a 386 plays with room to spare, 8-bit where 16 bits
// add nothing to hear: the full system, programs and drivers with these,
// fits the 730 Kbytes the installer asks for, with room for the drivers to
// grow. Each kind listen shows is still here: 8 and 16 bits, mono and
// stereo, panned, a loop, a name with the bare .QV extension.
std::vector<DemoFile> make_diskette_files() {
    // The names match those of the full set, without SONGS.QV1, NOTSOUND.QV1 and EMPTY.QV1. Lower
    // rates and depths save the space: the 3-second sweep takes 66150 bytes of samples here
    // against 264600 there. It also stops at 10 kHz, since half of 22050 Hz is 11025.
    std::vector<DemoFile> files = {
        {"BEEP.QV1", "1 kHz beep, 8000 Hz 8-bit mono", sound(beep(), 8)},
        {"TICKTOCK.QV1", "clock ticking left and right, 8000 Hz 8-bit stereo", sound(tick_tock(), 8)},
        {"HELLO.QV1", "\"hello, world\" by formant synthesis, 11025 Hz 8-bit mono",
         sound(synth::spoken_phrase(11025), 8)},
        {"SONG.QV1", "a tune, square lead, 11025 Hz 8-bit mono", sound(tune(11025, false, false, square_timbre(), 0.6f), 8)},
        {"A.QV1", "the note A, 8000 Hz 16-bit stereo", sound(single_note(8000, true, {69}, 1.0), 16)},
        {"A-B.QV1", "the notes A and B, 11025 Hz 16-bit mono", sound(single_note(11025, false, {69, 71}, 0.5), 16)},
        {"BELL.QV", "a struck bell, 11025 Hz 8-bit mono", sound(bell(11025), 8)},
        {"CHORD.QV1", "a strummed C major chord, 11025 Hz 8-bit stereo", sound(chord(11025), 8)},
        {"SONG.QV2", "the tune with a bass line, 11025 Hz 16-bit mono",
         sound(tune(11025, false, true, triangle_timbre(), 0.85f), 16)},
        {"SWEEP.QV1", "a sine sweep from 40 Hz to 10 kHz, 22050 Hz 8-bit mono", sound(sweep(22050, 10000), 8)},
        {"DRUMLOOP.QV1", "two bars of drums that loop seamlessly, 11025 Hz 8-bit mono",
         sound(synth::drum_loop(11025), 8)},
        {"PINGPONG.QV1", "a ball bouncing between the speakers, 11025 Hz 8-bit stereo", sound(ping_pong(11025), 8)},
        {"ORGAN.QV1", "an organ chord circling the room, 11025 Hz 8-bit stereo", sound(organ(11025), 8)},
    };
    files.push_back({"ABOUT.TXT", "this list", about_text(files)});
    return files;
}

}  // namespace tools
