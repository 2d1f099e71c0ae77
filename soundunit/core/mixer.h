#pragma once
#include <cstdint>

#include "machine/far_ptr.h"
#include "soundunit/core/layout.h"
#include "soundunit/core/sound_view.h"
#include "soundunit/core/unit_memory.h"

// The voices and the mixer: a plain function from the voices' state and the
// master level to a block of output. Not thread-safe; the unit guards it.
// Nothing here allocates: the voices and the mixing room are fixed. Whole
// numbers only: on the real PC it runs inside the sound card's interrupt,
// where the coprocessor's state is the interrupted program's.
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
    uint32_t rate_hz = 0;    // the sound's rate, as the timer was set when it started
    uint64_t step = 0;       // source frames per output frame, 32.32 fixed point
    uint64_t position = 0;   // in source frames, 32.32 fixed point
};

// Source frames per output frame for a sample rate, 32.32 fixed point.
uint64_t step_for_rate(uint32_t rate_hz, uint32_t output_hz = k_output_rate_hz);

class Mixer {
public:
    Mixer(const UnitMemory& memory, int voices);

    int voice_count() const { return voice_count_; }
    uint32_t output_rate_hz() const { return output_hz_; }
    // The rate the output is played at from now on (the host's device is
    // at k_output_rate_hz; a sound card plays what it can of the timer's
    // rate): the voices sounding keep their own rates, stepped anew.
    void set_output_rate(uint32_t output_hz);
    const Voice& voice(int v) const { return voices_[v]; }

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
    // The same frames as an 8-bit card plays them: each sample's high
    // byte, unsigned (128 silence).
    void render_8bit(uint8_t* out, int frames, int level);

    // Lets `frames` output frames pass as render() would, reading no
    // samples: the voices end and repeat exactly as they would be heard.
    // For a unit that keeps time with no output; the work is bounded by
    // the voices and passes, not by the frames.
    void advance(uint32_t frames);

private:
    static constexpr int k_block_frames = 256;  // mixed at a time
    // Source frames read from memory at a time: a block's at a card's rate
    // a little below the sound's (22050 Hz played at 21739) in one read.
    // The largest frame (16-bit stereo) fills the byte room.
    static constexpr uint32_t k_chunk_frames = 264;
    static constexpr uint32_t k_chunk_bytes = k_chunk_frames * 4;

    bool has(int voice) const { return voice >= 0 && voice < voice_count(); }
    template <class Sample>
    void render_to(Sample* out, int frames, int level);
    void mix_block(int frames, int level);
    void mix_voice(Voice& voice, int frames, int level);
    uint32_t load_chunk(const Voice& voice, uint32_t first, uint32_t wanted);
    void advance_voice(Voice& voice, uint32_t frames);

    const UnitMemory& memory_;
    Voice voices_[k_max_voices];
    int voice_count_;
    uint32_t output_hz_ = k_output_rate_hz;
    // The block's sums, cleared between blocks: of the centred voices,
    // which both sides share, and of the panned ones, interleaved.
    int32_t centre_[k_block_frames] = {};
    int32_t mix_[k_block_frames * 2] = {};
    bool panned_ = false;  // a panned voice added to mix_ in this block
    // The voice's frames being mixed: the bytes as read from memory, then
    // the channel it plays as 16-bit values, with the frame that follows
    // the last one at the end (for the interpolation).
    uint8_t chunk_[k_chunk_bytes + 4];
    int32_t samples_[k_chunk_frames + 1];
};

// The gains of a full scale (k_unity_gain) in each channel for a pan
// position: full on both sides at the centre.
constexpr int32_t k_unity_gain = 1 << 15;
void pan_gains(int pan, int32_t& left, int32_t& right);

}  // namespace soundunit
