#pragma once
// One run of the text screen's operations, the same on both machines: the
// DOS tests draw it in DOSBox (SCREENCK.EXE) and on the emulated PC and
// compare video memory and the cursor.
#include "machine/machine.h"

inline void draw_screen_script(machine::Machine& m) {
    machine::screen_set_video_mode(m, 3);
    machine::screen_set_text_color(m, 14);
    machine::screen_set_text_background(m, 1);
    machine::screen_write(m, "Top line\r\nsecond line, then a bell\a and a back\bstep");
    machine::screen_set_window(m, 10, 5, 30, 8);
    machine::screen_set_text_color(m, 0x1F);  // blinking white
    machine::screen_set_text_background(m, 4);
    machine::screen_clear_window(m);
    machine::screen_write(m, "A line longer than the window wraps inside it, and four rows fill up and scroll.\n");
    machine::screen_write(m, "\xB3\xC4\xDA box \xBF\n");
    machine::screen_goto_xy(m, 3, 2);
    machine::screen_write(m, "X\bY");
    machine::screen_goto_xy(m, 50, 1);  // outside the window: ignored
    machine::screen_set_window(m, 0, 0, 90, 30);  // bad bounds: ignored
    machine::screen_set_text_color(m, 2 + 128);
    machine::screen_write(m, "still inside");
    machine::screen_set_window(m, 1, 20, 80, 25);
    machine::screen_set_text_color(m, 7);
    machine::screen_set_text_background(m, 0);
    for (int i = 0; i < 8; ++i) machine::screen_write(m, "rows at the bottom scroll up\r\n");
    machine::screen_goto_xy(m, 80, 6);
    machine::screen_write(m, "!");  // the last cell: the cursor wraps and the window scrolls
}
