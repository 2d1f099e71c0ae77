#include "soundunit/core/mixer.h"

namespace soundunit {

namespace {

// Frames that advance() moves at a time, so that frames times a step (below
// 2^49 for any 32-bit rate) stays inside 64 bits.
constexpr uint32_t k_advance_piece_frames = 0x1000;

int clamp_int(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

int normal_repeat(int repeat) {
    // 0 would mean no pass at all; a client that starts a sound means at least one.
    return clamp_int(repeat, 1, int(k_repeat_forever));
}

bool more_passes(const Voice& v) { return v.passes_left == k_repeat_forever || v.passes_left > 1; }

// Ends the present pass: true when another follows.
bool next_pass(Voice& v) {
    if (v.passes_left == k_repeat_forever) return true;
    --v.passes_left;
    return v.passes_left > 0;
}

// Where the voice stands: a pass that has reached the end starts the next
// one, or the voice falls silent.
enum class Pass { ended, goes_on, began };
Pass next_position(Voice& v, uint64_t end) {
    if (v.position < end) return Pass::goes_on;
    if (!next_pass(v)) {
        v.sounding = false;
        return Pass::ended;
    }
    while (v.position >= end) v.position -= end;  // a remainder: no 64-bit division on the real PC
    return Pass::began;
}

inline int16_t saturate(int32_t x) { return int16_t(x < -32768 ? -32768 : (x > 32767 ? 32767 : x)); }

// A saturated sample as the output holds it: 16 bits, or as an 8-bit card
// plays it, its high byte unsigned.
inline int16_t output_sample(int16_t x, const int16_t*) { return x; }
inline uint8_t output_sample(int16_t x, const uint8_t*) { return uint8_t((x >> 8) + 128); }

// A gain with the master level folded in: level / 127 of it, rounded.
int32_t with_level(int32_t gain, int level) { return (gain * level + k_max_level / 2) / k_max_level; }

// x times a gain of k_unity_gain's scale, rounded.
inline int32_t gained(int32_t x, int32_t gain) { return (x * gain + k_unity_gain / 2) >> 15; }

// Between two frames' values by the position's fraction, 15 bits of it:
// the difference (17 bits) times it stays inside 32 bits.
inline int32_t between(const int32_t* s, uint64_t position) {
    return s[0] + (((s[1] - s[0]) * int32_t(uint32_t(position) >> 17)) >> 15);
}

// One channel's samples of `count` frames `stride` bytes apart, two a
// turn: the turn's own work is what a slow PC counts.
template <bool sixteen_bit>
void convert_channel(const uint8_t* bytes, uint32_t stride, int32_t* s, uint32_t count) {
    for (uint32_t pairs = count / 2; pairs > 0; --pairs, s += 2, bytes += 2 * stride) {
        s[0] = sample_at(bytes, sixteen_bit);
        s[1] = sample_at(bytes + stride, sixteen_bit);
    }
    if (count & 1) *s = sample_at(bytes, sixteen_bit);
}

// How many steps from `position` (below `limit`) the first to reach
// `limit` is, or `most` (1 or more) when none before it does: the frames
// played from positions below it. `most` steps stay inside 64 bits. Found
// by halving: the real PC has no 64-bit division.
uint32_t steps_to_reach(uint64_t position, uint64_t step, uint64_t limit, uint32_t most) {
    if (position + uint64_t(most - 1) * step < limit) return most;
    uint32_t low = 1;
    uint32_t high = most;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if (position + uint64_t(mid) * step >= limit) high = mid;
        else low = mid + 1;
    }
    return low;
}

// The loops that add `n` frames of a voice to a sum, from the samples of
// its chunk, `at` the position from the chunk's first frame: one per case,
// so that no frame pays for a case it is not. A centred voice adds to the
// one sum both sides share, a panned one to each side's. A step of whole
// frames moves by its whole part alone. Out of line, each loop has the
// registers to itself: a 386 has few, and it runs these in the card's
// interrupt.
[[gnu::noinline]] void add_whole(const int32_t* s, int32_t* sum, uint32_t n, uint64_t at, uint64_t step) {
    auto k = uint32_t(at >> 32);
    const auto stride = uint32_t(step >> 32);
    for (int32_t* end = sum + n; sum != end; ++sum, k += stride) *sum += s[k];
}

[[gnu::noinline]] void add_whole_gained(const int32_t* s, int32_t* sum, uint32_t n, uint64_t at, uint64_t step,
                                        int32_t gain) {
    auto k = uint32_t(at >> 32);
    const auto stride = uint32_t(step >> 32);
    for (int32_t* end = sum + n; sum != end; ++sum, k += stride) *sum += gained(s[k], gain);
}

[[gnu::noinline]] void add_between(const int32_t* s, int32_t* sum, uint32_t n, uint64_t at, uint64_t step) {
    for (int32_t* end = sum + n; sum != end; ++sum, at += step) *sum += between(s + uint32_t(at >> 32), at);
}

[[gnu::noinline]] void add_between_gained(const int32_t* s, int32_t* sum, uint32_t n, uint64_t at, uint64_t step,
                                          int32_t gain) {
    for (int32_t* end = sum + n; sum != end; ++sum, at += step)
        *sum += gained(between(s + uint32_t(at >> 32), at), gain);
}

[[gnu::noinline]] void add_between_panned(const int32_t* s, int32_t* mix, uint32_t n, uint64_t at, uint64_t step,
                                          int32_t left, int32_t right) {
    for (int32_t* end = mix + 2 * n; mix != end; mix += 2, at += step) {
        int32_t c = between(s + uint32_t(at >> 32), at);
        mix[0] += gained(c, left);
        mix[1] += gained(c, right);
    }
}

}  // namespace

uint64_t step_for_rate(uint32_t rate_hz, uint32_t output_hz) {
    if (rate_hz < 1) rate_hz = 1;
    if (output_hz < 1) output_hz = 1;
    // rate x 2^32 / output by long division in 16-bit digits: each partial
    // dividend fits 32 bits (output rates stay below 2^16), and the real
    // PC has no 64-bit division.
    const uint32_t d = output_hz;
    const uint32_t digits[4] = {rate_hz >> 16, rate_hz & 0xFFFF, 0, 0};
    uint64_t quotient = 0;
    uint32_t rest = 0;
    for (uint32_t digit : digits) {
        uint32_t part = (rest << 16) | digit;
        quotient = (quotient << 16) | (part / d);
        rest = part % d;
    }
    return quotient;
}

void pan_gains(int pan, int32_t& left, int32_t& right) {
    pan = clamp_int(pan, k_pan_left, k_pan_right);
    constexpr int32_t k_right_span = k_pan_right - k_pan_centre;
    left = pan <= k_pan_centre ? k_unity_gain : ((k_pan_right - pan) * k_unity_gain + k_right_span / 2) / k_right_span;
    right = pan >= k_pan_centre ? k_unity_gain : pan * k_unity_gain / k_pan_centre;
}

Mixer::Mixer(const UnitMemory& memory, int voices)
    : memory_(memory), voice_count_(clamp_int(voices, 1, k_max_voices)) {}

int Mixer::start(int voice, machine::FarPtr header, int repeat, uint32_t rate_hz) {
    if (!has(voice)) return 0;
    SoundFormat format = read_format(memory_, header);
    bool split = format.stereo && voice_count() >= 2;
    if (format.stereo) voice = 0;
    stop(voice);
    if (split) stop(1);
    SoundExtent extent = read_extent(memory_, header, format);
    if (extent.frames == 0) return 0;

    Voice v;
    v.sounding = true;
    v.format = format;
    v.extent = extent;
    v.passes_left = normal_repeat(repeat);
    v.rate_hz = rate_hz;
    v.step = step_for_rate(rate_hz, output_hz_);
    if (!split) {
        v.channel = format.stereo ? Channel::both : Channel::mono;
        v.pan = voices_[voice].pan;
        voices_[voice] = v;
        return 1;
    }
    v.channel = Channel::left;
    v.pan = k_pan_left;
    voices_[0] = v;
    v.channel = Channel::right;
    v.pan = k_pan_right;
    voices_[1] = v;
    return 1;
}

void Mixer::set_output_rate(uint32_t output_hz) {
    output_hz_ = output_hz < 1 ? 1 : output_hz;
    for (Voice& v : voices_) v.step = step_for_rate(v.rate_hz, output_hz_);
}

void Mixer::start_placeholder() {
    Voice& v = voices_[0];
    v.sounding = true;
    v.placeholder = true;
    v.passes_left = k_repeat_forever;
}

void Mixer::stop(int voice) {
    if (!has(voice)) return;
    Voice& v = voices_[voice];
    v.sounding = false;
    v.placeholder = false;
}

void Mixer::stop_all() {
    for (int v = 0; v < voice_count(); ++v) stop(v);
}

void Mixer::set_repeat(int voice, int repeat) {
    if (!has(voice) || !voices_[voice].sounding) return;
    voices_[voice].passes_left = normal_repeat(repeat);
}

void Mixer::set_pan(int voice, int pan) {
    if (!has(voice)) return;
    voices_[voice].pan = clamp_int(pan, k_pan_left, k_pan_right);
}

uint8_t Mixer::playing_mask() const {
    uint8_t mask = 0;
    for (int v = 0; v < voice_count(); ++v)
        if (voices_[v].sounding) mask = uint8_t(mask | (1 << v));
    return mask;
}

void Mixer::render(int16_t* out, int frames, int level) { render_to(out, frames, level); }

void Mixer::render_8bit(uint8_t* out, int frames, int level) { render_to(out, frames, level); }

template <class Sample>
void Mixer::render_to(Sample* out, int frames, int level) {
    level = clamp_int(level, 0, k_max_level);
    // A block at a time: the voices carry on from one block to the next
    // exactly as within one.
    while (frames > 0) {
        int n = frames < k_block_frames ? frames : k_block_frames;
        panned_ = false;
        mix_block(n, level);
        // Both sides are the centred voices' sum, and the panned voices'
        // where there were any; the sums are left cleared for the next
        // block as they are read.
        int32_t* centre = centre_;
        int32_t* const end = centre_ + n;
        if (panned_) {
            for (int32_t* mix = mix_; centre != end; ++centre, mix += 2, out += 2) {
                out[0] = output_sample(saturate(*centre + mix[0]), out);
                out[1] = output_sample(saturate(*centre + mix[1]), out);
                *centre = 0;
                mix[0] = 0;
                mix[1] = 0;
            }
        } else {
            for (; centre != end; ++centre, out += 2) {
                const Sample both = output_sample(saturate(*centre), out);
                out[0] = both;
                out[1] = both;
                *centre = 0;
            }
        }
        frames -= n;
    }
}

void Mixer::mix_block(int frames, int level) {
    for (int i = 0; i < voice_count(); ++i) {
        Voice& v = voices_[i];
        if (!v.sounding) continue;
        // The sound found playing at load has no samples: it lasts until it
        // is stopped or given a count, and then its pass is over.
        if (v.placeholder) v.sounding = v.passes_left == k_repeat_forever;
        else mix_voice(v, frames, level);
    }
}

// The voice's frames from `first` into samples_, as many as `wanted`, the
// room and the pass hold, through the memory view in one read; then the
// frame heard after the last (the next one, the pass's first when another
// pass follows, else the last again). Gives how many were loaded.
uint32_t Mixer::load_chunk(const Voice& v, uint32_t first, uint32_t wanted) {
    const uint32_t frame_bytes = v.format.frame_bytes();
    const uint32_t left = v.extent.frames - first;
    uint32_t count = left < k_chunk_frames ? left : k_chunk_frames;
    if (wanted < count) count = wanted;
    const bool next_inside = count < left;
    const uint32_t reading = next_inside ? count + 1 : count;
    memory_.read_block(v.extent.data + first * frame_bytes, chunk_, reading * frame_bytes);
    if (!next_inside && more_passes(v)) {
        memory_.read_block(v.extent.data, chunk_ + reading * frame_bytes, frame_bytes);
    }
    const uint32_t converting = (next_inside || more_passes(v)) ? count + 1 : count;

    const uint32_t second = v.format.sample_bytes();
    const uint8_t* bytes = chunk_;
    // One loop per kind of sample: a test per frame is what a slow PC
    // would notice.
    if (v.channel == Channel::right) bytes += second;
    if (v.channel == Channel::both) {
        int32_t* s = samples_;
        int32_t* end = samples_ + converting;
        if (v.format.sixteen_bit) {
            for (; s != end; ++s, bytes += frame_bytes)
                *s = (sample_at(bytes, true) + sample_at(bytes + second, true)) / 2;
        } else {
            for (; s != end; ++s, bytes += frame_bytes)
                *s = (sample_at(bytes, false) + sample_at(bytes + second, false)) / 2;
        }
    } else if (v.format.sixteen_bit) {
        convert_channel<true>(bytes, frame_bytes, samples_, converting);
    } else {
        convert_channel<false>(bytes, frame_bytes, samples_, converting);
    }
    if (converting == count) samples_[count] = samples_[count - 1];
    return count;
}

void Mixer::mix_voice(Voice& v, int frames, int level) {
    const uint64_t end = uint64_t(v.extent.frames) << 32;
    int32_t gain_left, gain_right;
    pan_gains(v.pan, gain_left, gain_right);
    gain_left = with_level(gain_left, level);
    gain_right = with_level(gain_right, level);
    const bool centred = gain_left == gain_right;
    const uint64_t step = v.step;
    // A sound played at its own rate (a card set to the timer's rate) falls
    // on whole frames: no interpolation; at full level a centred voice
    // needs no gain either (k_unity_gain leaves every sample as it is).
    const bool whole = uint32_t(step) == 0 && uint32_t(v.position) == 0;
    const bool unity = centred && gain_left == k_unity_gain;
    if (!centred) panned_ = true;

    // Samples are read afresh for every block, as the real unit reads them
    // in place while they play; a chunk at a time, as many frames as the
    // block still needs, and the loops below read them from there. Linear
    // interpolation between the frame at the position and the one after
    // it. A pass that ends is noticed at once, so `playing` drops with the
    // last frame that sounds.
    if (next_position(v, end) == Pass::ended) return;
    int i = 0;
    while (i < frames) {
        const auto first = uint32_t(v.position >> 32);
        const auto remaining = uint32_t(frames - i);
        const uint32_t last = uint32_t((v.position + uint64_t(remaining - 1) * step) >> 32);
        const uint32_t count = load_chunk(v, first, last - first + 1);
        // The frames mixed from this chunk: those whose position falls inside it.
        const uint32_t n = steps_to_reach(v.position, step, uint64_t(first + count) << 32, remaining);
        // The position from the chunk's first frame.
        const uint64_t from = v.position & 0xFFFFFFFFu;
        int32_t* centre = centre_ + i;
        if (whole && unity) add_whole(samples_, centre, n, from, step);
        else if (whole && centred) add_whole_gained(samples_, centre, n, from, step, gain_left);
        else if (unity) add_between(samples_, centre, n, from, step);
        else if (centred) add_between_gained(samples_, centre, n, from, step, gain_left);
        else add_between_panned(samples_, mix_ + i * 2, n, from, step, gain_left, gain_right);
        v.position += uint64_t(n) * step;
        i += int(n);
        if (next_position(v, end) == Pass::ended) return;
    }
}

void Mixer::advance(uint32_t frames) {
    for (int i = 0; i < voice_count(); ++i) {
        Voice& v = voices_[i];
        if (!v.sounding) continue;
        if (v.placeholder) v.sounding = v.passes_left == k_repeat_forever;
        else advance_voice(v, frames);
    }
}

void Mixer::advance_voice(Voice& v, uint32_t frames) {
    const uint64_t end = uint64_t(v.extent.frames) << 32;
    if (next_position(v, end) == Pass::ended) return;
    while (frames > 0) {
        uint32_t piece = frames < k_advance_piece_frames ? frames : k_advance_piece_frames;
        uint32_t n = steps_to_reach(v.position, v.step, end, piece);
        v.position += uint64_t(n) * v.step;
        frames -= n;
        if (next_position(v, end) == Pass::ended) return;
    }
}

}  // namespace soundunit
