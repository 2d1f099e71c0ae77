#include "soundunit/core/layout.h"
#include "soundunit/unit_impl.h"

// The interrupt 65h handler: the core answers; around it the host traces
// each call before it takes effect, opens its audio device at the first
// call that needs sound, and keeps the level.
namespace soundunit {

void SoundUnit::Impl::handle(machine::Regs& r) {
    if (std::string why = trace.write_line(trace_line(r)); !why.empty()) {
        note_error(why);
        trace_failed = true;
        machine::exit_program(k_exit_trace_failed);
    }
    if (r.ah() == k_fn_start_voice || r.ah() == k_fn_set_repeat) {
        if (holding) sound_owed = true;
        else sound_needed();
    }
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(mutex);
        unit_call(core, r);
        if (!holding) notify = call_listener;
    }
    if (holding) call_owed = true;
    if (r.ah() == k_fn_set_level) {
        // Kept by the host between runs, as the real unit keeps it in its hardware.
        level_given = r.al();
        keeper.keep(r.al(), !holding);
        if (holding) keep_owed = true;
    }
    if (notify) notify();
}

void SoundUnit::Impl::hand_off() {
    if (sound_owed) {
        sound_owed = false;
        sound_needed();
    }
    if (call_owed) {
        call_owed = false;
        std::function<void()> notify;
        {
            std::lock_guard<std::mutex> guard(mutex);
            notify = call_listener;
        }
        if (notify) notify();
    }
    if (keep_owed) {
        keep_owed = false;
        keeper.hand_off();
    }
}

}  // namespace soundunit
