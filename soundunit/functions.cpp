#include <algorithm>

#include "soundunit/layout.h"
#include "soundunit/timer.h"
#include "soundunit/unit_impl.h"

// The interrupt 65h functions. Each is traced before it takes effect.
namespace soundunit {

void SoundUnit::Impl::handle(machine::Regs& r) {
    if (std::string why = trace.write_line(trace_line(r)); !why.empty()) {
        note_error(why);
        trace_failed = true;
        machine::exit_program(k_exit_trace_failed);
    }
    if (r.ah() == k_fn_start_voice || r.ah() == k_fn_set_repeat) sound_needed();
    switch (r.ah()) {
        case k_fn_set_level: set_level(r.al()); break;
        case k_fn_enable_output: enable_output(r.al() != 0); break;
        case k_fn_stop_all: stop_all(); break;
        case k_fn_set_timer: set_timer(r.al()); break;
        case k_fn_start_voice: start_voice(r.al(), r.bl()); break;
        case k_fn_stop_voice: stop_voice(r.al()); break;
        case k_fn_voice_control: voice_control(r.al(), r.bl()); break;
        case k_fn_set_sound: set_sound(machine::FarPtr{r.dx, r.bx}); break;
        case k_fn_set_repeat: set_repeat(r.al(), r.bl()); break;
        default: break;  // not a function of this unit
    }
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(mutex);
        notify = call_listener;
    }
    if (notify) notify();
}

void SoundUnit::Impl::set_level(uint8_t level) {
    set_status8(k_status_level, level);
    level_given = level;
    keeper.keep(level);
}

void SoundUnit::Impl::enable_output(bool on) {
    std::lock_guard<std::mutex> guard(mutex);
    output_enabled = on;
    // Off means the program may take its memory back: let go of it at once.
    if (!on) mixer.stop_all();
    publish_playing();
}

void SoundUnit::Impl::stop_all() {
    std::lock_guard<std::mutex> guard(mutex);
    mixer.stop_all();
    publish_playing();
}

void SoundUnit::Impl::set_timer(uint8_t timer) {
    set_status8(k_status_timer_value, timer);
    // The client writes the rate just before; a timer set with no rate
    // written plays at what the value itself gives.
    uint32_t rate = status16(k_status_rate);
    if (rate == 0) rate = rate_for_timer(timer, status8(k_status_rate_factor));
    std::lock_guard<std::mutex> guard(mutex);
    timer_rate_hz = rate;
}

void SoundUnit::Impl::start_voice(int voice, int repeat) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!output_enabled || machine::is_null(sound)) return;
    mixer.start(voice, sound, repeat, timer_rate_hz);
    publish_playing();
}

void SoundUnit::Impl::stop_voice(int voice) {
    std::lock_guard<std::mutex> guard(mutex);
    mixer.stop(voice);
    publish_playing();
}

void SoundUnit::Impl::voice_control(int voice, int value) {
    if (value > k_pan_right) return;  // no meaning given to these
    std::lock_guard<std::mutex> guard(mutex);
    mixer.set_pan(voice, value);
}

void SoundUnit::Impl::set_sound(machine::FarPtr header) {
    std::lock_guard<std::mutex> guard(mutex);
    sound = header;
}

void SoundUnit::Impl::set_repeat(int voice, int repeat) {
    std::lock_guard<std::mutex> guard(mutex);
    mixer.set_repeat(voice, repeat);
}

}  // namespace soundunit
