/*
 * Mixes the sounding voices into interleaved stereo. A start reads the header once into a Voice,
 * which then carries its own position, step and remaining passes from one render to the next.
 * Render adds each voice into a float buffer, then applies the level and rounds to 16 bits. A
 * voice that runs out of passes clears its own sounding flag, and the playing mask is built from
 * those flags.
 */
#include "soundunit/mixer.h"

#include <algorithm>

#include "soundunit/sound_unit.h"

namespace soundunit {

namespace {

// 2 to the power -32, which turns the low half of a position into a fraction of a frame.
constexpr float k_fraction_scale = 1.0f / 4294967296.0f;

int normal_repeat(int repeat) {
    // 0 would mean no pass at all; a client that starts a sound means at least one.
    return std::clamp(repeat, 1, int(k_repeat_forever));
}

// Looks ahead without using up a pass, unlike next_pass.
bool more_passes(const Voice& v) { return v.passes_left == k_repeat_forever || v.passes_left > 1; }

// Ends the present pass: true when another follows.
bool next_pass(Voice& v) {
    // The forever value is never counted down, or the sound would end after that many passes.
    if (v.passes_left == k_repeat_forever) return true;
    --v.passes_left;
    return v.passes_left > 0;
}

int16_t saturate(float x) {
    x = std::clamp(x, -32768.0f, 32767.0f);
    // The cast cuts towards zero, so half is added away from zero first: -2.6 becomes -3.1 and
    // then -3.
    return int16_t(x < 0 ? x - 0.5f : x + 0.5f);
}

}  // namespace

void pan_gains(int pan, float& left, float& right) {
    pan = std::clamp(pan, k_pan_left, k_pan_right);
    // At the centre both sides are at full gain; moving off it lowers only the far side, in a
    // straight line.
    left = pan <= k_pan_centre ? 1.0f : float(k_pan_right - pan) / float(k_pan_right - k_pan_centre);
    right = pan >= k_pan_centre ? 1.0f : float(pan) / float(k_pan_centre);
}

Mixer::Mixer(const pc::Memory& memory, int voices)
    : memory_(memory), voices_(size_t(std::clamp(voices, 1, k_max_voices))) {}

int Mixer::start(int voice, machine::FarPtr header, int repeat, uint32_t rate_hz) {
    if (!has(voice)) return 0;
    SoundFormat format = read_format(memory_, header);
    bool split = format.stereo && voice_count() >= 2;
    // A stereo sound ignores the voice asked for: it takes voices 0 and 1 as left and right, or
    // voice 0 alone when there is no second.
    if (format.stereo) voice = 0;
    // Stopped before the extent is known, so starting an empty sound still silences what was
    // playing there.
    stop(voice);
    if (split) stop(1);
    SoundExtent extent = read_extent(memory_, header, format);
    if (extent.frames == 0) return 0;

    Voice v;
    v.sounding = true;
    v.format = format;
    v.extent = extent;
    v.passes_left = normal_repeat(repeat);
    // Source frames per output frame, with 32 fraction bits: a rate of half the output rate gives
    // 0x80000000, two output frames for each source frame. A rate of 0 counts as 1, since a step
    // of 0 would never reach the end.
    v.step = (uint64_t(std::max<uint32_t>(rate_hz, 1)) << 32) / uint64_t(k_output_rate_hz);
    if (!split) {
        v.channel = format.stereo ? Channel::both : Channel::mono;
        // The new Voice replaces the old one whole, so the pan set earlier has to be carried over.
        v.pan = voices_[size_t(voice)].pan;
        voices_[size_t(voice)] = v;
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
    Voice& v = voices_[size_t(voice)];
    v.sounding = false;
    v.placeholder = false;
}

void Mixer::stop_all() {
    for (int v = 0; v < voice_count(); ++v) stop(v);
}

void Mixer::set_repeat(int voice, int repeat) {
    if (!has(voice) || !voices_[size_t(voice)].sounding) return;
    // The count includes the present pass: 1 lets it finish and then ends the sound.
    voices_[size_t(voice)].passes_left = normal_repeat(repeat);
}

void Mixer::set_pan(int voice, int pan) {
    if (!has(voice)) return;
    voices_[size_t(voice)].pan = std::clamp(pan, k_pan_left, k_pan_right);
}

uint8_t Mixer::playing_mask() const {
    uint8_t mask = 0;
    for (int v = 0; v < voice_count(); ++v)
        if (voices_[size_t(v)].sounding) mask = uint8_t(mask | (1 << v));
    return mask;
}

void Mixer::render(int16_t* out, int frames, int level) {
    if (frames <= 0) return;
    // Summed as floats, so loud voices together are clipped only after the level is applied.
    mix_.assign(size_t(frames) * 2, 0.0f);
    for (Voice& v : voices_) {
        if (!v.sounding) continue;
        // The sound found playing at load has no samples: it lasts until it
        // is stopped or given a count, and then its pass is over.
        if (v.placeholder) v.sounding = v.passes_left == k_repeat_forever;
        else mix_voice(v, frames);
    }
    float scale = float(std::clamp(level, 0, k_max_level)) / float(k_max_level);
    for (size_t i = 0; i < mix_.size(); ++i) out[i] = saturate(mix_[i] * scale);
}

float Mixer::frame_value(const Voice& v, uint32_t data, uint32_t index) const {
    uint32_t addr = data + index * v.format.frame_bytes();
    bool wide = v.format.sixteen_bit;
    switch (v.channel) {
        case Channel::mono:
        case Channel::left:
            return float(read_sample(memory_, addr, wide));
        case Channel::right:
            return float(read_sample(memory_, addr + v.format.sample_bytes(), wide));
        case Channel::both:
            // The average of both sides keeps a stereo sound on one voice within the range of a
            // single sample.
            return 0.5f * float(read_sample(memory_, addr, wide) +
                                read_sample(memory_, addr + v.format.sample_bytes(), wide));
    }
    return 0.0f;
}

void Mixer::mix_voice(Voice& v, int frames) {
    const SoundExtent& extent = v.extent;
    const uint64_t end = uint64_t(extent.frames) << 32;
    float gain_left, gain_right;
    pan_gains(v.pan, gain_left, gain_right);

    // Linear interpolation between the frame at the position and the one
    // after it; the pair is kept while the position stays between them. A
    // pass that ends is noticed at once, so `playing` drops with the last
    // frame that sounds.
    int64_t held = -1;
    float a = 0, b = 0;
    auto pass_goes_on = [&] {
        if (v.position < end) return true;
        if (!next_pass(v)) {
            v.sounding = false;
            return false;
        }
        // Keeps the overshoot so that a loop stays in step: in a sound of 100 frames, position
        // 100.25 goes on at 0.25.
        v.position %= end;
        // The pair must be read again: b may have been chosen for a pass that had another after
        // it.
        held = -1;
        return true;
    };
    if (!pass_goes_on()) return;
    for (int i = 0; i < frames; ++i) {
        auto index = uint32_t(v.position >> 32);
        if (index != held) {
            // Moving on by one frame reuses b and saves a read. The test for held >= 0 matters
            // because index 0 equals -1 + 1 and would take a stale b.
            a = (held >= 0 && index == held + 1) ? b : frame_value(v, extent.data, index);
            // At the last frame the sound blends into its first one if it repeats, and otherwise
            // holds its value.
            if (index + 1 < extent.frames) b = frame_value(v, extent.data, index + 1);
            else b = more_passes(v) ? frame_value(v, extent.data, 0) : a;
            held = index;
        }
        // With a at 100, b at 200 and the position halfway between them, s is 150.
        float s = a + (b - a) * float(uint32_t(v.position)) * k_fraction_scale;
        mix_[size_t(i) * 2] += s * gain_left;
        mix_[size_t(i) * 2 + 1] += s * gain_right;
        v.position += v.step;
        if (!pass_goes_on()) return;
    }
}

}  // namespace soundunit
