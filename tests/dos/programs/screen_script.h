#pragma once
// One run of the text screen's operations, the same on both machines: the
// DOS tests draw it in DOSBox (SCREENCK.EXE) and on the emulated PC and
// compare video memory and the cursor.
#include "machine/machine.h"

inline void draw_screen_script(pc::Machine& m) {
    pc::screen_set_video_mode(m, 3);
    pc::screen_set_text_color(m, 14);
    pc::screen_set_text_background(m, 1);
    pc::screen_write(m, "Top line\r\nsecond line, then a bell\a and a back\bstep");
    pc::screen_set_window(m, 10, 5, 30, 8);
    pc::screen_set_text_color(m, 0x1F);  // blinking white
    pc::screen_set_text_background(m, 4);
    pc::screen_clear_window(m);
    pc::screen_write(m, "A line longer than the window wraps inside it, and four rows fill up and scroll.\n");
    pc::screen_write(m, "\xB3\xC4\xDA box \xBF\n");
    pc::screen_goto_xy(m, 3, 2);
    pc::screen_write(m, "X\bY");
    pc::screen_goto_xy(m, 50, 1);  // outside the window: ignored
    pc::screen_set_window(m, 0, 0, 90, 30);  // bad bounds: ignored
    pc::screen_set_text_color(m, 2 + 128);
    pc::screen_write(m, "still inside");
    pc::screen_set_window(m, 1, 20, 80, 25);
    pc::screen_set_text_color(m, 7);
    pc::screen_set_text_background(m, 0);
    for (int i = 0; i < 8; ++i) pc::screen_write(m, "rows at the bottom scroll up\r\n");
    pc::screen_goto_xy(m, 80, 6);
    pc::screen_write(m, "!");  // the last cell: the cursor wraps and the window scrolls
}
