/*
 * Builds the test tone and plays it. One table wave is repeated for each period, softened at the
 * start and faded at the end, then written to program storage along with a sound header that
 * playback hands to the driver. Preparation has to come before playback.
 */
#include "volume/volume.h"

namespace volume {

namespace {

constexpr int k_onset_periods = 5;
constexpr int k_decay_start_period = 40;
constexpr int k_onset_softening = 10;  // steps below full strength in period 0

// Moves a wave sample `steps` towards silence, never past it.
uint8_t soften(int s, int steps) {
    if (s > 128) return uint8_t(s - steps < 128 ? 128 : s - steps);
    if (s < 128) return uint8_t(s + steps > 128 ? 128 : s + steps);
    return 128;
}

}  // namespace

// Sample 2 is 240 at full strength: period 0 gives 230, period 4 gives 234, periods 5 to 40 give
// 240, and from period 152 on it is 128, silence.
uint8_t tone_sample(int period, int s) {
    int wave = tone_wave[s];
    if (period < k_onset_periods) return soften(wave, k_onset_softening - period);
    if (period < k_decay_start_period) return uint8_t(wave);
    return soften(wave, period - k_decay_start_period);
}

void prepare_test_tone(Volume& v) {
    driver::DriverStatus status = v.status();
    // Saved before the calls below overwrite them, since shut_down restores both.
    v.saved_rate = status.rate();
    v.saved_timer = status.timer_value();
    driver::driver_call(v.machine, driver::k_fn_enable_output, 1, 0, 0);
    status.set_rate(k_tone_rate_hz);
    driver::driver_call(v.machine, driver::k_fn_set_timer, k_tone_timer_value, 0, 0);

    // Comes after the saves and driver calls, so shut_down has values to restore even without tone
    // storage.
    if (machine::is_null(v.tone_block) || machine::is_null(v.tone_samples)) return;
    driver::SoundHeader header;
    header.kind = driver::k_sound_kind;
    header.flags = 0;
    header.rate = k_tone_rate_hz;
    header.length = k_tone_length_bytes;
    header.data = v.tone_samples;
    header.aux = 0;
    header.frames = k_tone_frames;
    driver::write_sound_header(v.machine, v.tone_block, header);
    for (int p = 0; p < k_tone_periods; ++p)
        for (int s = 0; s < k_tone_period_samples; ++s)
            machine::far_write8(v.machine, machine::far_add(v.tone_samples, uint16_t(p * k_tone_period_samples + s)),
                                    tone_sample(p, s));
}

void play_test_tone(Volume& v) {
    if (v.driver_engaged) return;
    if (machine::is_null(v.tone_block)) return;
    driver::driver_set_sound(v.machine, v.tone_block);
    driver::driver_call(v.machine, driver::k_fn_start_voice, 0, driver::k_repeat_once, 0);
}

}  // namespace volume
