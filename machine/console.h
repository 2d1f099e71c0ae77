#pragma once
#include "machine/program.h"

// DOS console input and output, and the 80x25 text screen with the C
// library's console functions (window, colours, cursor).
namespace machine {

int console_read_key(Machine& machine);       // function 08h: no echo, checks Ctrl-C
int console_read_key_echo(Machine& machine);  // function 01h
int console_key_waiting(Machine& machine);    // function 0Bh: 1 or 0
// A typed line with echo and the console's editing, its end not kept, cut
// to bytes - 1 characters (the rest of the line is read and dropped). At end
// of input the line is empty.
void console_read_line(Machine& machine, char* buffer, int bytes);
void console_write_char(Machine& machine, char c);          // function 02h: the byte as it is
void console_write(Machine& machine, const char* text);     // stdout in text mode: LF as CR LF
// Formatted as printf does, then as console_write. A text of any length
// comes out whole: past 511 bytes it is formatted in a block of the
// program's heap, and only when the heap has no room is it cut there.
void console_print(Machine& machine, const char* format, ...) __attribute__((format(printf, 2, 3)));

constexpr int k_screen_cols = 80;
constexpr int k_screen_rows = 25;

// The text screen's sixteen colours, for screen_set_text_color (all) and
// screen_set_text_background (the first eight).
constexpr int k_black = 0;
constexpr int k_blue = 1;
constexpr int k_green = 2;
constexpr int k_cyan = 3;
constexpr int k_red = 4;
constexpr int k_magenta = 5;
constexpr int k_brown = 6;
constexpr int k_light_grey = 7;
constexpr int k_dark_grey = 8;
constexpr int k_light_blue = 9;
constexpr int k_light_green = 10;
constexpr int k_light_cyan = 11;
constexpr int k_light_red = 12;
constexpr int k_light_magenta = 13;
constexpr int k_yellow = 14;
constexpr int k_white = 15;

// Rows and columns count from 1; goto_xy is relative to the window.
int screen_video_mode(Machine& machine);
void screen_set_video_mode(Machine& machine, int mode);  // clears the screen, full window, light grey
void screen_set_window(Machine& machine, int left, int top, int right, int bottom);  // bad bounds are ignored
void screen_set_text_color(Machine& machine, int color);       // 0..15; 16..31 (or +128) blink
void screen_set_text_background(Machine& machine, int color);  // low three bits
void screen_goto_xy(Machine& machine, int x, int y);           // outside the window: ignored
void screen_clear_window(Machine& machine);                    // current colours, cursor home
// Text at the cursor in the current colours, wrapping and scrolling inside
// the window.
void screen_write(Machine& machine, const char* text);

}  // namespace machine
