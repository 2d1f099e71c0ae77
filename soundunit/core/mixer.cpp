#include "soundunit/core/mixer.h"

namespace soundunit {

namespace {

constexpr float k_fraction_scale = 1.0f / 4294967296.0f;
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

int16_t saturate(float x) {
    if (x < -32768.0f) x = -32768.0f;
    if (x > 32767.0f) x = 32767.0f;
    return int16_t(x < 0 ? x - 0.5f : x + 0.5f);
}

}  // namespace

uint64_t step_for_rate(uint32_t rate_hz) {
    if (rate_hz < 1) rate_hz = 1;
    // rate x 2^32 / 44100 by long division in 16-bit digits: each partial
    // dividend fits 32 bits, and the real PC has no 64-bit division.
    constexpr auto d = uint32_t(k_output_rate_hz);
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

void pan_gains(int pan, float& left, float& right) {
    pan = clamp_int(pan, k_pan_left, k_pan_right);
    left = pan <= k_pan_centre ? 1.0f : float(k_pan_right - pan) / float(k_pan_right - k_pan_centre);
    right = pan >= k_pan_centre ? 1.0f : float(pan) / float(k_pan_centre);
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
    v.step = step_for_rate(rate_hz);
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

void Mixer::render(int16_t* out, int frames, int level) {
    float scale = float(clamp_int(level, 0, k_max_level)) / float(k_max_level);
    // A block at a time: the voices carry on from one block to the next
    // exactly as within one.
    while (frames > 0) {
        int n = frames < k_block_frames ? frames : k_block_frames;
        render_block(out, n, scale);
        out += n * 2;
        frames -= n;
    }
}

void Mixer::render_block(int16_t* out, int frames, float scale) {
    for (int i = 0; i < frames * 2; ++i) mix_[i] = 0.0f;
    for (int i = 0; i < voice_count(); ++i) {
        Voice& v = voices_[i];
        if (!v.sounding) continue;
        // The sound found playing at load has no samples: it lasts until it
        // is stopped or given a count, and then its pass is over.
        if (v.placeholder) v.sounding = v.passes_left == k_repeat_forever;
        else mix_voice(v, frames);
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = saturate(mix_[i] * scale);
}

float Mixer::frame_value(const Voice& v, uint32_t index) {
    uint32_t frame_bytes = v.format.frame_bytes();
    if (index < chunk_first_ || index >= chunk_first_ + chunk_frames_) {
        uint32_t count = k_chunk_bytes / frame_bytes;
        if (v.extent.frames - index < count) count = v.extent.frames - index;
        memory_.read_block(v.extent.data + index * frame_bytes, chunk_, count * frame_bytes);
        chunk_first_ = index;
        chunk_frames_ = count;
    }
    const uint8_t* frame = chunk_ + (index - chunk_first_) * frame_bytes;
    bool wide = v.format.sixteen_bit;
    switch (v.channel) {
        case Channel::mono:
        case Channel::left:
            return float(sample_at(frame, wide));
        case Channel::right:
            return float(sample_at(frame + v.format.sample_bytes(), wide));
        case Channel::both:
            return 0.5f * float(sample_at(frame, wide) + sample_at(frame + v.format.sample_bytes(), wide));
    }
    return 0.0f;
}

void Mixer::mix_voice(Voice& v, int frames) {
    const SoundExtent& extent = v.extent;
    const uint64_t end = uint64_t(extent.frames) << 32;
    float gain_left, gain_right;
    pan_gains(v.pan, gain_left, gain_right);
    // Samples are read afresh for every block, as the real unit reads them
    // in place while they play.
    chunk_frames_ = 0;

    // Linear interpolation between the frame at the position and the one
    // after it; the pair is kept while the position stays between them. A
    // pass that ends is noticed at once, so `playing` drops with the last
    // frame that sounds.
    int64_t held = -1;
    float a = 0, b = 0;
    if (next_position(v, end) == Pass::ended) return;
    for (int i = 0; i < frames; ++i) {
        auto index = uint32_t(v.position >> 32);
        if (index != held) {
            a = (held >= 0 && index == held + 1) ? b : frame_value(v, index);
            if (index + 1 < extent.frames) b = frame_value(v, index + 1);
            else b = more_passes(v) ? frame_value(v, 0) : a;
            held = index;
        }
        float s = a + (b - a) * float(uint32_t(v.position)) * k_fraction_scale;
        mix_[i * 2] += s * gain_left;
        mix_[i * 2 + 1] += s * gain_right;
        v.position += v.step;
        Pass pass = next_position(v, end);
        if (pass == Pass::ended) return;
        if (pass == Pass::began) held = -1;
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
        if (v.position + uint64_t(piece) * v.step < end) {
            v.position += uint64_t(piece) * v.step;
            frames -= piece;
            continue;
        }
        // The pass ends within the piece: at the first frame that takes the
        // position to the end, found by halving (no 64-bit division here).
        uint32_t low = 1;
        uint32_t high = piece;
        while (low < high) {
            uint32_t mid = low + (high - low) / 2;
            if (v.position + uint64_t(mid) * v.step >= end) high = mid;
            else low = mid + 1;
        }
        v.position += uint64_t(low) * v.step;
        frames -= low;
        if (next_position(v, end) == Pass::ended) return;
    }
}

}  // namespace soundunit
