/*
 * Runs the slider session from the keyboard. Setup hooks the break interrupt, prepares the tone if
 * the output is free and draws the screen. Extended keys are then turned into volumes, and a
 * changed volume goes to the screen, the driver and the tone in turn. Esc and the break interrupt
 * share one shutdown, which restores what was saved in the Volume.
 */
#include "machine/keys.h"
#include "volume/volume.h"

namespace volume {

namespace {

void break_interrupt(void* context, machine::Regs& regs) { break_handler(*static_cast<Volume*>(context), regs); }

// The old vector is read and replaced with interrupts disabled, so the two steps stay together.
// The handler is given a pointer to v, so unhook_break must run before v goes away.
void hook_break(Volume& v) {
    machine::FarPtr handler = machine::add_handler(v.machine, break_interrupt, &v);
    machine::disable_interrupts(v.machine);
    v.saved_break_vector = machine::get_vector(v.machine, k_break_interrupt);
    machine::set_vector(v.machine, k_break_interrupt, handler);
    machine::enable_interrupts(v.machine);
}

void unhook_break(Volume& v) {
    machine::disable_interrupts(v.machine);
    machine::set_vector(v.machine, k_break_interrupt, v.saved_break_vector);
    machine::enable_interrupts(v.machine);
}

// While another program has the output, the volume only follows the keys;
// the moment the output comes free the tone is set up, once.
void recheck_engaged(Volume& v) {
    if (!v.driver_engaged) return;
    v.driver_engaged = v.status().engaged();
    if (!v.driver_engaged) prepare_test_tone(v);
}

}  // namespace

int volume_for_scan_code(int current, int scan) {
    switch (scan) {
    case machine::k_scan_up:
        return current < k_max_volume ? current + 1 : current;
    case machine::k_scan_down:
        return current > 0 ? current - 1 : current;
    case machine::k_scan_home:
    case machine::k_scan_pgup:
        return k_max_volume;
    case machine::k_scan_end:
    case machine::k_scan_pgdn:
        return 0;
    default:
        return current;
    }
}

void change_volume(Volume& v, int new_volume) {
    if (new_volume == v.current_volume) return;
    // Needs the old volume, so it runs before current_volume is overwritten.
    move_slider(v, v.current_volume, new_volume);
    v.current_volume = int16_t(new_volume);
    driver::driver_call(v.machine, driver::k_fn_set_level, uint8_t(driver::VolumeTable[new_volume]), 0, 0);
    play_test_tone(v);
}

void key_loop(Volume& v) {
    for (;;) {
        int key = machine::console_read_key(v.machine);
        if (key == machine::k_key_esc) return;
        if (key == machine::k_key_enter) {
            play_test_tone(v);
            continue;
        }
        if (key != machine::k_key_extended) continue;
        // Checked before the change, so the key press that finds the output free can already play
        // the tone.
        recheck_engaged(v);
        int scan = machine::console_read_key(v.machine);
        change_volume(v, volume_for_scan_code(v.current_volume, scan));
    }
}

int run_interactive(Volume& v) {
    hook_break(v);
    if (!v.driver_engaged) prepare_test_tone(v);
    v.current_volume = int16_t(driver::level_to_volume(v.status().level()));

    v.startup_video_mode = machine::screen_video_mode(v.machine);
    machine::screen_set_video_mode(v.machine, 3);
    draw_volume_screen(v);
    // An old position one step away makes move_slider take its one-cell path and place the knob on
    // the finished track: volume 7 is drawn as a move from 6.
    if (v.current_volume != 0) move_slider(v, v.current_volume - 1, v.current_volume);
    else move_slider(v, 1, 0);

    key_loop(v);
    shut_down(v);
    return 0;
}

void shut_down(Volume& v) {
    // The saved rate and timer are filled in by prepare_test_tone, which runs once driver_engaged
    // is zero; otherwise there is nothing to restore.
    if (!v.driver_engaged) {
        v.status().set_rate(v.saved_rate);
        driver::driver_call(v.machine, driver::k_fn_set_timer, v.saved_timer, 0, 0);
        driver::driver_call(v.machine, driver::k_fn_enable_output, 0, 0, 0);
    }
    unhook_break(v);

    machine::screen_set_window(v.machine, 1, 1, machine::k_screen_cols, machine::k_screen_rows);
    machine::screen_clear_window(v.machine);
    machine::screen_set_video_mode(v.machine, v.startup_video_mode);
}

void break_handler(Volume& v, machine::Regs&) {
    shut_down(v);
    machine::exit_program(0);
}

}  // namespace volume
