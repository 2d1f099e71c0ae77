/*
 * Draws the volume slider in text mode and moves its knob. Positions are relative to the current
 * window, and the full draw ends with the panel window set because later slider moves count their
 * columns and rows from it. The full draw paints the panel, box, scale and track but no knob, so a
 * slider move has to follow it. Later moves repaint track cells and shift the knob as the volume
 * changes.
 */
#include <cstdio>
#include <cstdlib>

#include "volume/volume.h"

namespace volume {

namespace {

// Code page 437.
constexpr char k_corner_top_left = char(218);
constexpr char k_corner_bottom_left = char(192);
constexpr char k_corner_top_right = char(191);
constexpr char k_corner_bottom_right = char(217);
constexpr char k_line_horizontal = char(196);
constexpr char k_line_vertical = char(179);
constexpr char k_upper_half_block = char(223);
constexpr char k_lower_half_block = char(220);
constexpr char k_full_block = char(219);

// Three spaces show nothing but the background colour, so filled cells form a solid bar; an empty
// cell keeps a vertical line in its middle.
constexpr const char* k_track_filled = "   ";
constexpr const char* k_track_empty = " \xB3 ";
// Five columns, 12 to 16: one wider on each side than the three-column track cell it covers.
constexpr const char* k_knob = " \xC4\xC4\xC4 ";

// Screen columns 8-27 are the blue panel; the window is one column wider so
// that a write ending in the panel's last column never wraps or scrolls.
constexpr int k_panel_left = 8;
constexpr int k_panel_right = 27;
constexpr int k_window_right = 28;
constexpr int k_panel_bottom = 24;
constexpr int k_panel_columns = 20;
constexpr int k_notice_row = 25;
constexpr int k_notice_right = 35;

constexpr int k_box_left = 2, k_box_right = 19, k_box_top = 3, k_box_bottom = 20;
constexpr int k_track_column = 13;
constexpr int k_knob_column = 12;
constexpr int k_knob_right_column = 16;
constexpr int k_tick_column = 9;

// Level 0 lands on row 19 and level 15 on row 4, the last and first rows inside the box.
int row_of(int level) { return 19 - level; }

void put(Volume& v, int col, int row, const char* text) {
    machine::screen_goto_xy(v.machine, col, row);
    machine::screen_write(v.machine, text);
}

void put_char(Volume& v, int col, int row, char c) {
    char text[2] = {c, 0};
    put(v, col, row, text);
}

void draw_box(Volume& v) {
    put_char(v, k_box_left, k_box_top, k_corner_top_left);
    put_char(v, k_box_left, k_box_bottom, k_corner_bottom_left);
    put_char(v, k_box_right, k_box_top, k_corner_top_right);
    put_char(v, k_box_right, k_box_bottom, k_corner_bottom_right);
    for (int col = k_box_left + 1; col < k_box_right; ++col) {
        put_char(v, col, k_box_top, k_line_horizontal);
        put_char(v, col, k_box_bottom, k_line_horizontal);
    }
    for (int row = k_box_top + 1; row < k_box_bottom; ++row) {
        put_char(v, k_box_left, row, k_line_vertical);
        put_char(v, k_box_right, row, k_line_vertical);
    }
}

// Black half blocks on the blue background trim half a row from the panel's top and bottom edges.
void draw_margins(Volume& v) {
    for (int col = 1; col <= k_panel_columns; ++col) {
        put_char(v, col, 1, k_upper_half_block);
        put_char(v, col, k_panel_bottom, k_lower_half_block);
    }
}

void draw_track_cell(Volume& v, int level, int filled) {
    machine::screen_set_text_background(v.machine, filled ? k_light_grey : k_cyan);
    put(v, k_track_column, row_of(level), filled ? k_track_filled : k_track_empty);
}

}  // namespace

void draw_volume_screen(Volume& v) {
    machine::screen_set_window(v.machine, 1, 1, machine::k_screen_cols, machine::k_screen_rows);
    machine::screen_clear_window(v.machine);

    machine::screen_set_window(v.machine, k_panel_left, 1, k_panel_right, k_panel_bottom);
    machine::screen_set_text_color(v.machine, k_blue);
    machine::screen_set_text_background(v.machine, k_blue);
    machine::screen_clear_window(v.machine);
    // Widened after the clear, so the spare column is not painted blue.
    machine::screen_set_window(v.machine, k_panel_left, 1, k_window_right, k_panel_bottom);

    machine::screen_set_text_color(v.machine, k_white);
    draw_box(v);
    put(v, 3, 2, " MASTER  VOLUME");
    put(v, 3, 21, " UP ARROW    +1");
    put(v, 3, 22, " DOWN ARROW  -1");
    put(v, 3, 23, " ESCAPE    exit");

    machine::screen_set_text_color(v.machine, k_black);
    draw_margins(v);

    for (int i = 0; i <= k_max_volume; ++i) draw_scale_mark(v, i, k_white);

    // The cell of the current volume itself is drawn on light grey; the knob
    // covers it.
    machine::screen_set_text_color(v.machine, k_black);
    machine::screen_set_text_background(v.machine, k_light_grey);
    // With volume 5, cells 0 to 4 are filled on grey, cell 5 also gets the grey background, and
    // the switch after it puts cells 6 to 15 on cyan.
    for (int i = 0; i <= k_max_volume; ++i) {
        put(v, k_track_column, row_of(i), i < v.current_volume ? k_track_filled : k_track_empty);
        if (i == v.current_volume) machine::screen_set_text_background(v.machine, k_cyan);
    }

    machine::screen_set_window(v.machine, 1, k_notice_row, k_notice_right, k_notice_row);
    machine::screen_set_text_color(v.machine, k_yellow);
    machine::screen_set_text_background(v.machine, k_black);
    put(v, 1, 1, k_notice_text);

    machine::screen_set_window(v.machine, k_panel_left, 1, k_window_right, k_panel_bottom);
}

void draw_scale_mark(Volume& v, int level, int color) {
    machine::screen_set_text_color(v.machine, color);
    machine::screen_set_text_background(v.machine, k_blue);
    char number[12];
    std::snprintf(number, sizeof number, "%d", level);
    // The start column keeps the units digit in column 6 for one- and two-digit levels.
    put(v, level < 10 ? 6 : 5, row_of(level), number);
    put_char(v, k_tick_column, row_of(level), k_line_horizontal);
}

void move_slider(Volume& v, int old_volume, int new_volume) {
    machine::screen_set_text_color(v.machine, k_black);
    if (std::abs(old_volume - new_volume) <= 1) {
        // A one-step move changes one cell outside the knob: going from 5 to 6 fills cell 5, going
        // from 6 to 5 empties cell 6.
        draw_track_cell(v, old_volume, old_volume < new_volume);
    } else {
        // A longer move must end at 0 or 15, as the Home and End keys do, because one fill state
        // is then right for the whole track. A jump from 3 to 9 would also fill the cells above
        // the knob.
        for (int i = 0; i <= k_max_volume; ++i) draw_track_cell(v, i, new_volume != 0);
    }

    // Turns the ends of the old knob back into panel.
    machine::screen_set_text_color(v.machine, k_blue);
    // The full block hides its background, so the text colour alone matters here.
    put_char(v, k_knob_column, row_of(old_volume), k_full_block);
    put_char(v, k_knob_right_column, row_of(old_volume), k_full_block);

    machine::screen_set_text_color(v.machine, k_white);
    machine::screen_set_text_background(v.machine, k_black);
    put(v, k_knob_column, row_of(new_volume), k_knob);
    machine::screen_set_text_background(v.machine, k_black);
}

}  // namespace volume
