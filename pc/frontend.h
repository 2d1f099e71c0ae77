#pragma once

#include "machine/keys.h"

namespace pc {

class Screen;

// A key is whole, as the BIOS keeps it in its type-ahead buffer: the scan
// code in the high byte, the character in the low one, 0 for a key that
// types none (an extended key). The front ends know the scan codes of the
// extended keys only: a key that types a character is that byte.
constexpr int extended_key(int scan) { return (scan & 0xFF) << 8; }
constexpr int key_char(int key) { return key & 0xFF; }
constexpr int key_scan(int key) { return (key >> 8) & 0xFF; }

// Not keys: what a front end hands the console besides them.
constexpr int k_key_none = -1;          // nothing typed
constexpr int k_key_end_of_input = -2;  // nothing will ever be typed again
constexpr int k_key_ctrl_break = -3;    // raises interrupt 1Bh, then 23h

enum class ScreenEvent {
    video_mode_set,   // a program set a video mode
    cleared,          // the screen or a text window was cleared
    text_written,     // text written at a position in the current colours
    console_output,   // DOS character output went into video memory
};

// What the machine needs from whatever shows it and types into it: the host's
// terminal, or a script in the tests. Keys come whole (above); the console
// splits an extended one into 0 and its scan code where DOS does.
class Frontend {
public:
    virtual ~Frontend() = default;

    // A key typed ahead, or k_key_none. May wait a bounded time first, so that
    // a program polling in a loop idles.
    virtual int poll_key() = 0;
    // Blocks until a key is typed; k_key_end_of_input when none will come.
    virtual int wait_key() = 0;

    // A byte of console output (code page 437), as a program on a DOS
    // machine would print it: a line feed ends a line.
    virtual void console_output(char c) = 0;
    // Bytes of standard output, as console_output one by one; the CR of a
    // CR LF is DOS's and not given (a program of today prints the line feed
    // alone).
    virtual void console_output_text(const char* bytes, int count) {
        for (int i = 0; i < count; ++i) {
            bool line_end_cr = bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n';
            if (!line_end_cr) console_output(bytes[i]);
        }
    }
    // The echo of a line being typed (code page 437), for the typist to see.
    // It is not the program's output: with input from a file nothing is echoed.
    virtual void line_echo(char c) = 0;
    virtual void screen_event(ScreenEvent event, const Screen& screen) = 0;
    // A program made a DOS call: it works without waiting for a key, and a
    // face that draws the screen may bring the terminal up to date.
    virtual void dos_call() {}
    // Asked from outside to end (a signal): the key it stands for, Ctrl-C
    // or k_key_ctrl_break, given once; 0 when nothing was asked. DOS with
    // BREAK ON looks for it at every call.
    virtual int take_stop() { return 0; }
    // Once asked to end, a slow drive is slow no longer: the program's way
    // out must not wait on it.
    virtual bool stopping() const { return false; }
    // The program read the time of day, which as it reads it changes in
    // this many milliseconds: a program that polls the keyboard while it
    // watches the clock must see it change, so a wait in its next key test
    // ends by then.
    virtual void time_read(int ms_until_it_changes) { (void)ms_until_it_changes; }
};

}  // namespace pc
