#include "soundunit/core/unit.h"

#include "soundunit/core/layout.h"
#include "soundunit/core/timer.h"

namespace soundunit {

namespace {

machine::FarPtr at(const UnitCore& u, uint16_t offset) { return machine::far_add(u.status, offset); }

void publish_playing(UnitCore& u) { write8(u.memory, at(u, k_status_playing), u.mixer.playing_mask()); }

void set_timer(UnitCore& u, uint8_t timer) {
    write8(u.memory, at(u, k_status_timer_value), timer);
    // The client writes the rate just before; a timer set with no rate
    // written plays at what the value itself gives.
    uint32_t rate = read16(u.memory, at(u, k_status_rate));
    if (rate == 0) rate = rate_for_timer(timer, read8(u.memory, at(u, k_status_rate_factor)));
    u.timer_rate_hz = rate;
}

// False when nothing may start: output off, or no sound given yet.
bool start_voice(UnitCore& u, int voice, int repeat) {
    if (!u.output_enabled || machine::is_null(u.sound)) return false;
    u.mixer.start(voice, u.sound, repeat, u.timer_rate_hz);
    return true;
}

}  // namespace

void unit_call(UnitCore& u, const machine::Regs& r) {
    switch (r.ah()) {
        case k_fn_set_level: write8(u.memory, at(u, k_status_level), r.al()); return;
        case k_fn_enable_output:
            u.output_enabled = r.al() != 0;
            // Off means the program may take its memory back: let go of it at once.
            if (!u.output_enabled) u.mixer.stop_all();
            break;
        case k_fn_stop_all: u.mixer.stop_all(); break;
        case k_fn_set_timer: set_timer(u, r.al()); return;
        case k_fn_start_voice:
            if (!start_voice(u, r.al(), r.bl())) return;
            break;
        case k_fn_stop_voice: u.mixer.stop(r.al()); break;
        case k_fn_voice_control:
            if (r.bl() <= k_pan_right) u.mixer.set_pan(r.al(), r.bl());  // no meaning given to larger values
            return;
        case k_fn_set_sound: u.sound = machine::FarPtr{r.dx, r.bx}; return;
        case k_fn_set_repeat: u.mixer.set_repeat(r.al(), r.bl()); return;
        default: return;  // not a function of this unit
    }
    // The calls that start or stop voices show it in `playing` at once.
    publish_playing(u);
}

uint8_t unit_status8(const UnitCore& u, uint16_t offset) { return read8(u.memory, at(u, offset)); }

void unit_set_engaged(UnitCore& u, bool engaged) { write8(u.memory, at(u, k_status_engaged), engaged ? 1 : 0); }

namespace {

// Either output, `playing` kept up to date.
uint8_t render_either(UnitCore& u, int16_t* wide, uint8_t* narrow, int frames) {
    uint8_t before = u.mixer.playing_mask();
    if (frames <= 0) return before;
    int level = read8(u.memory, at(u, k_status_level));
    if (wide) u.mixer.render(wide, frames, level);
    else u.mixer.render_8bit(narrow, frames, level);
    if (u.mixer.playing_mask() != before) publish_playing(u);
    return before;
}

}  // namespace

uint8_t unit_render(UnitCore& u, int16_t* out, int frames) { return render_either(u, out, nullptr, frames); }

uint8_t unit_render_8bit(UnitCore& u, uint8_t* out, int frames) { return render_either(u, nullptr, out, frames); }

uint8_t unit_advance(UnitCore& u, uint32_t frames) {
    uint8_t before = u.mixer.playing_mask();
    u.mixer.advance(frames);
    if (u.mixer.playing_mask() != before) publish_playing(u);
    return before;
}

}  // namespace soundunit
