#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "soundunit/core/layout.h"
#include "soundunit/core/load_options.h"

// The emulated sound unit: it takes the place of the resident driver. It
// installs itself in the emulated PC's memory behind interrupt 65h and mixes
// its voices into an audio stream that an AudioOutput carries away.
namespace soundunit {

// The load options (a level of -1 is the one kept in the state folder),
// and what only the host has.
struct UnitOptions : LoadOptions {
    std::string state_dir;   // where the master level is kept between runs; empty: not kept
    // Where the output lock lives: the session's runtime folder, which goes
    // at log-out; empty: the state folder.
    std::string lock_dir;
    // Whether the unit plays through the host's one audio output, which it
    // then holds (a lock in the state folder) and finds engaged while another
    // program of this system holds it. False for output that goes nowhere
    // shared (none, a WAV file): then only `engaged` above makes it engaged.
    bool holds_host_output = true;
    std::string trace_file;  // one line appended per driver call; empty: no trace
};

constexpr int k_exit_trace_failed = 2;   // as for any bad value of the machine profile

class SoundUnit {
public:
    // Loads the unit as the driver loads at boot: its own memory block, the
    // entry point behind vector 65h, the signature and the status block.
    SoundUnit(machine::Machine& machine, const UnitOptions& options);
    ~SoundUnit();
    SoundUnit(const SoundUnit&) = delete;
    SoundUnit& operator=(const SoundUnit&) = delete;

    // The mixer: the next `frames` frames of interleaved stereo samples at
    // k_output_rate_hz. Called from the audio output's thread; advances the
    // voices and keeps the status block up to date.
    void render(int16_t* out, int frames);

    // Lets `frames` frames of time pass for the unit with no samples made:
    // for an output nobody hears, and for tests with no output thread.
    void advance(int frames);
    // Frames until a voice ends by itself, at most `most`: an output that
    // makes no samples may sleep until then.
    uint64_t frames_until_change(uint64_t most) const;

    // Called, from whichever thread, when the status block changes on its own
    // (a sound ended, the output another program held came free), so that a
    // program idling in a key wait wakes at once.
    void set_status_listener(std::function<void()> listener);

    // True while no voice sounds: then the output only repeats silence, and
    // one with no device to feed may sleep until the next driver call.
    bool idle() const;

    // Called on the program's thread after every driver call, so that an
    // output sleeping while the unit was idle renders the change at once.
    void set_call_listener(std::function<void()> listener);

    // Called once, on the program's thread, at the first driver call that
    // needs sound (a voice started, a repeat count set), before that call
    // takes effect and without the unit's lock held: so that the host opens
    // its audio device only for a program that plays something.
    void set_sound_listener(std::function<void()> listener);

    // Called on the program's thread just before a driver call wakes or
    // starts another of the unit's threads (the output's, the level
    // keeper's), so that the host may first show what the program has drawn:
    // then no other thread stands between a key and the frame answering it.
    void set_hand_off_listener(std::function<void()> listener);
    // For an output, on the program's thread, before it wakes its thread.
    void before_hand_off();

    machine::FarPtr entry_point() const;

    // What went wrong last with the unit's files (the trace file could not be
    // opened or written, the level could not be kept), or "". The unit plays
    // on regardless; the host may tell the user.
    std::string last_error() const;
    // A trace was asked for and a line of it could not be written. The
    // program then ends at that call, with k_exit_trace_failed: the trace it
    // was run for would miss calls.
    bool trace_failed() const;

    // The level is kept in the state folder by a thread of the unit's own,
    // so that the program never waits for the disk; this waits until it is
    // written. The unit's end waits for it too.
    void flush_state();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Carries the mixer's output somewhere; started after the unit is loaded and
// stopped before it goes away.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int start(SoundUnit& unit) = 0;  // 1, or 0 when it cannot run
    virtual void stop() = 0;
    // Why start() gave 0, or why the output stopped carrying sound; "" when fine.
    virtual std::string error() const { return {}; }
};

// A WAV file of everything the unit plays; time is paced by the clock.
std::unique_ptr<AudioOutput> make_wav_output(const std::string& path);
// No sound, but the clock runs, so sounds still end on time. Its thread
// starts at once, or only at the first driver call that needs sound, so that
// a program that plays nothing never starts it.
enum class NullStart { now, at_first_sound };
std::unique_ptr<AudioOutput> make_null_output(NullStart when = NullStart::now);

}  // namespace soundunit
