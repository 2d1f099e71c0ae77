#pragma once
#include <deque>
#include <string>

#include "pc/frontend.h"
#include "pc/interrupts.h"
#include "pc/screen.h"

namespace pc {

// DOS console services. Ctrl-C seen while reading or testing for a key
// raises interrupt 23h (Ctrl-Break raises 1Bh first); when the handler
// returns, DOS carries on with the call, as the real one does.
class Console {
public:
    Console(Frontend& frontend, Interrupts& interrupts, Screen& screen);

    int read_key();        // function 08h: no echo, checks Ctrl-C
    int read_key_echo();   // function 01h
    bool key_waiting();    // function 0Bh
    // A line with echo and DOS's editing: Backspace (Ctrl-H) and Left take
    // back the last character, Esc starts the line again, other extended
    // keys are ignored. The line end is not kept. At end of input the
    // program gets what was typed, or an empty line after Ctrl-C handling.
    std::string read_line();

    void write_char(char c);  // functions 02h and 06h: the byte as it is
    // Standard output's bytes in text mode, CR LF already in: the screen
    // gets every byte, the front end host text, where LF alone ends a line.
    void write_standard_output(const char* bytes, int count);

    // True once the front end has said that no more keys will come.
    bool input_ended() const { return input_ended_; }

    // DOS's own Ctrl-C handler, which the machine points vector 23h at.
    void install_default_break_handler();
    // Interrupt 23h (1Bh first for Ctrl-Break), as for a key typed; also
    // what a DOS call does when the front end has a stop waiting.
    void raise_break(int key);

private:
    int line_key();
    void echo(const char* text);
    void erase_last(std::string& typed);
    bool is_scan_code(int key);

    Frontend& frontend_;
    Interrupts& interrupts_;
    Screen& screen_;

    std::deque<int> pending_;  // keys that the key-waiting test has already seen
    bool scan_next_ = false;  // the next key byte is an extended key's scan code
    bool input_ended_ = false;
};

}  // namespace pc
