#include "soundunit/core/layout.h"
#include "soundunit/core/timer.h"
#include "soundunit/core/unit.h"

// What the unit does once, at load; on the real PC this is left behind
// when the driver stays resident.
namespace soundunit {

namespace {
constexpr uint8_t k_jump_short = 0xEB;
constexpr uint32_t k_start_rate_hz = 8000;
constexpr int k_default_level = k_max_level;
}  // namespace

int start_level(const LoadOptions& o, int kept) {
    if (o.level >= 0) return o.level < 255 ? o.level : 255;
    return kept >= 0 ? kept : k_default_level;
}

void unit_load(UnitCore& u, machine::FarPtr entry, const LoadOptions& options, int level) {
    u.entry = entry;
    u.status = machine::far_add(entry, k_entry_status);
    for (uint16_t i = 0; i < k_entry_code; ++i) write8(u.memory, machine::far_add(entry, i), 0);
    write8(u.memory, entry, k_jump_short);
    write8(u.memory, machine::far_add(entry, 1), uint8_t(k_entry_code - 2));
    for (uint16_t i = 0; i < k_signature_bytes; ++i)
        write8(u.memory, machine::far_add(entry, uint16_t(k_entry_signature + i)), uint8_t(k_unit_signature[i]));
    // The load options as the driver's command line gave them, then the
    // interrupt it answers on and the highest level it takes.
    const int values[6] = {options.port, options.irq, u.mixer.voice_count(), options.pitch ? 1 : 0,
                           k_unit_interrupt, k_max_level};
    for (uint16_t i = 0; i < 6; ++i)
        write16(u.memory, machine::far_add(entry, uint16_t(k_entry_values + 2 * i)), uint16_t(values[i]));

    int f = options.rate_factor < 0 ? 0 : (options.rate_factor > 255 ? 255 : options.rate_factor);
    auto factor = uint8_t(f);
    write8(u.memory, machine::far_add(u.status, k_status_level), uint8_t(level));
    write8(u.memory, machine::far_add(u.status, k_status_rate_factor), factor);
    write16(u.memory, machine::far_add(u.status, k_status_rate), uint16_t(k_start_rate_hz));
    write8(u.memory, machine::far_add(u.status, k_status_timer_value), timer_for_rate(k_start_rate_hz, factor));
    u.timer_rate_hz = k_start_rate_hz;
    u.output_enabled = true;
    if (options.playing) u.mixer.start_placeholder();
    write8(u.memory, machine::far_add(u.status, k_status_playing), u.mixer.playing_mask());
}

}  // namespace soundunit
