/*
 * Turns one waiting key press into an action on the shared Listen state. handle_key reads the key
 * and records it in last_key, then passes plain keys to playback and volume and extended keys to
 * the directory prompt, the two toggles and the list window. The handlers change the state first
 * and then redraw or call the driver from it.
 */
#include <cstdio>

#include "listen/listen.h"
#include "machine/keys.h"

namespace listen {

namespace {

constexpr int k_key_space = 32;
constexpr int k_key_plus = 43;
constexpr int k_key_minus = 45;
constexpr int k_max_volume = 15;

// Both headings are 36 characters wide, so the padding here wipes out RATE(Hz) and TYPE when the
// information view is left.
constexpr const char* k_heading_list = "FILE NAME       SIZE                ";
constexpr const char* k_heading_info = "FILE NAME       SIZE   RATE(Hz) TYPE";
constexpr const char* k_loop_on = "(STATUS = ON )";
constexpr const char* k_loop_off = "(STATUS = OFF)";

// user_volume is used directly as the table index, so callers must bring it into 0..15 first.
void send_volume(Listen& l) {
    driver::driver_call(l.machine, driver::k_fn_set_level, uint8_t(driver::VolumeTable[l.user_volume]), 0, 0);
    show_volume(l);
}

void volume_up(Listen& l) {
    ++l.user_volume;
    // At 15 the step gives 16, which is put back to 15 without a driver call or a redraw.
    if (l.user_volume > k_max_volume) {
        l.user_volume = k_max_volume;
        return;
    }
    send_volume(l);
}

void volume_down(Listen& l) {
    --l.user_volume;
    if (l.user_volume < 0) {
        l.user_volume = 0;
        return;
    }
    send_volume(l);
}

void toggle_loop(Listen& l) {
    if (l.loop_count == driver::k_repeat_once) {
        // The sound that plays keeps its count; the next start loops.
        l.loop_count = driver::k_repeat_looped;
        put_text(l, 53, 24, k_light_green, k_black, k_loop_on);
        return;
    }
    l.loop_count = driver::k_repeat_once;
    put_text(l, 53, 24, k_light_green, k_black, k_loop_off);
    // Unlike switching on, switching off also reaches a sound already playing, so the count is
    // sent for both voices, 0 and 1.
    driver::driver_call(l.machine, driver::k_fn_set_repeat, 0, driver::k_repeat_once, 0);
    driver::driver_call(l.machine, driver::k_fn_set_repeat, 1, driver::k_repeat_once, 0);
}

// Entries left out above the playing one move it up the window, and the
// window drawing puts its marker back beside it: none may stay on its old row.
void clear_marker_fields(Listen& l) {
    for (int r = 0; r < k_list_rows; ++r) put_text(l, 4, k_first_list_row + r, k_light_red, k_black, "         ");
}

void read_all_headers(Listen& l) {
    show_status(l, k_code_wait);
    for (SoundEntry* e = l.list_head; e; e = e->next) {
        char path[k_listen_path_bytes];
        std::snprintf(path, sizeof path, "%s%s", l.current_dir, e->name);
        if (read_header_info(l, path, e)) continue;
        // The size must leave the total before it is zeroed below; unsigned arithmetic keeps the
        // subtraction free of signed overflow.
        l.total_bytes = int32_t(uint32_t(l.total_bytes) - uint32_t(e->size));
        e->size = 0;
    }
    prune_empty_entries(l, l.list_head);
    if (l.playing_entry) clear_marker_fields(l);
    // An error reported while the headers were read stays on screen; otherwise the wait message is
    // cleared.
    if (l.error_shown == 0) show_status(l, k_code_blank);
}

void toggle_information(Listen& l) {
    const char* heading = k_heading_list;
    if (l.info_view) {
        l.info_view = 0;
    } else {
        l.info_view = 1;
        heading = k_heading_info;
    }
    put_text(l, 17, 6, k_light_cyan, k_black, heading);
    if (!l.window_top) return;
    // A rate of 0 marks headers not read since the last scan in list view.
    if (l.info_view == 1 && l.window_top->rate == 0) read_all_headers(l);
    // An information line is up to 39 characters and a list line about 23, and draw_window writes
    // no rows past the last entry, so old text would remain without this.
    clear_list_rows(l);
    draw_window(l, l.window_top);
}

void change_directory(Listen& l) {
    // This comes before the scan because clearing the marker walks the old list from window_top.
    // The sound stays stopped even if the path entry is abandoned.
    stop_sound(l);
    put_text(l, 5, 20, k_light_red, k_black, "Enter new directory path:");
    // Typed characters take the colour of their cell, which path entry blanks in the colours set
    // here.
    machine::screen_set_text_color(l.machine, k_light_grey);
    machine::screen_set_text_background(l.machine, k_black);
    char dir[k_dir_bytes];
    if (read_path(l, 31, 20, dir)) {
        SoundEntry* top = scan_directory(l, dir);
        if (top) {
            l.window_top = top;
            draw_window(l, top);
        }
    }
    put_text(l, 5, 20, k_black, k_black, "                         ");
    put_text(l, 31, 20, k_black, k_black, "                                                  ");
}

void handle_plain_key(Listen& l, int key) {
    switch (key) {
    case machine::k_key_enter:
        if (l.window_top) play_selected(l, l.window_top);
        break;
    case k_key_space:
        if (l.window_top) stop_sound(l);
        break;
    case k_key_plus:
        volume_up(l);
        break;
    case k_key_minus:
        volume_down(l);
        break;
    default:
        break;  // Esc ends the main loop through last_key
    }
}

void handle_extended_key(Listen& l, int scan) {
    switch (scan) {
    case machine::k_scan_f1:
        change_directory(l);
        return;
    case machine::k_scan_f2:
        toggle_information(l);
        return;
    case machine::k_scan_f3:
        toggle_loop(l);
        return;
    default:
        break;
    }
    // The moves below follow the entry's links without a null check, so an empty list must stop
    // here.
    if (!l.window_top) return;
    switch (scan) {
    case machine::k_scan_home:
        move_home(l);
        break;
    case machine::k_scan_up:
        // The returned entry is the new top of the window; selected_row is updated inside the
        // move.
        l.window_top = move_up(l, l.window_top, l.selected_row);
        break;
    case machine::k_scan_pgup:
        l.window_top = page_up(l, l.window_top);
        break;
    case machine::k_scan_end:
        move_end(l);
        break;
    case machine::k_scan_down:
        l.window_top = move_down(l, l.window_top, l.selected_row);
        break;
    case machine::k_scan_pgdn:
        l.window_top = page_down(l, l.window_top);
        break;
    default:
        break;
    }
}

}  // namespace

void handle_key(Listen& l) {
    int key = machine::console_read_key(l.machine);
    if (key != machine::k_key_extended) {
        l.last_key = int16_t(key);
        handle_plain_key(l, key);
        return;
    }
    // An extended key arrives as two reads; left unread, its scan code would be taken for a plain
    // key on the next call.
    int scan = machine::console_read_key(l.machine);
    l.last_key = int16_t(scan);
    handle_extended_key(l, scan);
}

}  // namespace listen
