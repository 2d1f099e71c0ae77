#pragma once
#include <cstdint>
#include <vector>

#include "machine/far_ptr.h"
#include "pc/memory.h"
#include "soundunit/layout.h"
#include "soundunit/sound_view.h"

// The voices and the mixer: a plain function from the voices' state and the
// master level to a block of output. Not thread-safe; the unit guards it.
namespace soundunit {

// Which samples of a sound's frames a voice plays.
enum class Channel {
    mono,
    left,   // first sample of a stereo frame
    right,  // second sample of a stereo frame
    both,   // a stereo sound on a unit with a single voice: the two averaged
};

struct Voice {
    bool sounding = false;
    bool placeholder = false;  // the sound found playing at load: silent, reads nothing
    SoundFormat format;  // as the header said when the voice started
    SoundExtent extent;  // likewise
    Channel channel = Channel::mono;
    int pan = k_pan_centre;  // 0 left .. 64 both sides .. 127 right
    int passes_left = 0;     // counting the present pass; k_repeat_forever: without end
    uint64_t step = 0;       // source frames per output frame, 32.32 fixed point
    uint64_t position = 0;   // in source frames, 32.32 fixed point
};

class Mixer {
public:
    Mixer(const pc::Memory& memory, int voices);

    int voice_count() const { return int(voices_.size()); }
    const Voice& voice(int v) const { return voices_[size_t(v)]; }

    // Plays the sound whose header lies at `header` from its start. The
    // header is read now, on the caller's thread, and kept: only its samples
    // are read while the voice plays. A
    // stereo sound takes voices 0 and 1, whichever voice it was started on.
    // Returns 1 when something now sounds, 0 when the sound holds nothing
    // to play (the voices it would take are silent then).
    int start(int voice, machine::FarPtr header, int repeat, uint32_t rate_hz);
    void start_placeholder();
    void stop(int voice);
    void stop_all();
    void set_repeat(int voice, int repeat);
    void set_pan(int voice, int pan);

    uint8_t playing_mask() const;  // bit v set while voice v sounds

    // The next `frames` frames of interleaved stereo at the output rate;
    // level 0..127 scales them (above 127 counts as 127).
    void render(int16_t* out, int frames, int level);

private:
    bool has(int voice) const { return voice >= 0 && voice < voice_count(); }
    void mix_voice(Voice& voice, int frames);
    float frame_value(const Voice& voice, uint32_t data, uint32_t index) const;

    const pc::Memory& memory_;
    std::vector<Voice> voices_;
    std::vector<float> mix_;  // interleaved, kept between blocks so the audio thread seldom allocates
};

// The per-channel gains of a pan position: full on both sides at the centre.
void pan_gains(int pan, float& left, float& right);

}  // namespace soundunit
