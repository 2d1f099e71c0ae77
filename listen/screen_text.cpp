/*
 * Draws the fixed labels, the directory line and the volume number on the text screen. Each of
 * them goes through put_text, which sets colours and cursor, writes, and leaves the cursor parked
 * with black on black still set.
 */
#include <cstdio>

#include "listen/listen.h"

namespace listen {

namespace {

constexpr const char* k_title = "QUAVOX AUDIO FILE LISTEN UTILITY";
constexpr const char* k_notice = "(C) Copyright Quavox 1991.  All rights reserved.";

// Row comes before column here, the reverse of put_text's argument order.
struct FixedText {
    int row, col, color;
    const char* text;
};

constexpr FixedText k_fixed_text[] = {
    {1, 20, k_white, k_title},
    {2, 19, k_white, k_notice},
    {11, 60, k_yellow, "Volume:  "},
    {13, 60, k_yellow, "<+> key to increase"},
    {14, 60, k_yellow, "<-> key to decrease"},
    {22, 11, k_yellow, "<Enter> = Play Sound     F1 = Change Directory"},
    {23, 7, k_yellow, "<space bar> = Stop Sound     F2 = Toggle Information"},
    {24, 13, k_yellow, "<ESC> = Quit           F3 = Toggle Loop"},
    {24, 53, k_light_green, "(STATUS = OFF)"},
    {25, 14, k_yellow, "Use arrow keys, PgUp/PgDn to select sounds"},
};

}  // namespace

void put_text(Listen& l, int col, int row, int color, int background, const char* text) {
    machine::screen_set_text_color(l.machine, color);
    machine::screen_set_text_background(l.machine, background);
    machine::screen_goto_xy(l.machine, col, row);
    machine::screen_write(l.machine, text);
    // Park the cursor in a black corner so that it does not blink over the
    // text just written.
    machine::screen_set_text_color(l.machine, k_black);
    machine::screen_set_text_background(l.machine, k_black);
    // The two blanks fill columns 77 and 78, so the cursor rests at 79, short of the edge where
    // text would wrap.
    machine::screen_goto_xy(l.machine, 77, 24);
    machine::screen_write(l.machine, "  ");
}

void show_directory(Listen& l, const char* dir) {
    // The trailing blanks wipe what an earlier, longer path left behind.
    put_text(l, 16, 4, k_yellow, k_black,
             "DIRECTORY:                                                    ");
    put_text(l, 27, 4, k_cyan, k_black, dir);
}

void show_volume(Listen& l) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", l.user_volume);
    // Keeps the number right-aligned in columns 69 and 70: 7 is written as a blank and "7", which
    // also erases the 1 when 10 drops to 9.
    if (l.user_volume < 10) {
        put_text(l, 69, 11, k_light_green, k_black, " ");
        put_text(l, 70, 11, k_light_green, k_black, digits);
        return;
    }
    put_text(l, 69, 11, k_light_green, k_black, digits);
}

void draw_fixed_text(Listen& l) {
    for (const FixedText& t : k_fixed_text) put_text(l, t.col, t.row, t.color, k_black, t.text);
}

}  // namespace listen
