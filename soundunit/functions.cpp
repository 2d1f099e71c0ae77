#include "soundunit/core/layout.h"
#include "soundunit/unit_impl.h"

// The interrupt 65h handler: the core answers; around it the host traces
// each call before it takes effect, opens its audio device at the first
// call that needs sound, and keeps the level.
namespace soundunit {

void SoundUnit::Impl::handle(machine::Regs& r) {
    if (std::string why = trace.on() ? trace.write_line(trace_line(r)) : ""; !why.empty()) {
        note_error(why);
        trace_failed = true;
        machine::exit_program(k_exit_trace_failed);
    }
    if (r.ah() == k_fn_start_voice || r.ah() == k_fn_set_repeat) sound_needed();
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(mutex);
        unit_call(core, r);
        notify = call_listener;
    }
    if (r.ah() == k_fn_set_level) {
        // Kept by the host between runs, as the real unit keeps it in its hardware.
        level_given = r.al();
        if (keeper.keep(r.al(), false)) {
            if (hand_off_listener) hand_off_listener();
            keeper.hand_off();
        }
    }
    if (notify) notify();
}

}  // namespace soundunit
