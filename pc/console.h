#pragma once
#include <deque>
#include <string>

#include "machine/console.h"
#include "pc/frontend.h"
#include "pc/interrupts.h"
#include "pc/screen.h"

namespace pc {

// DOS console services. The keyboard's are the seam's own console_read_key,
// console_read_key_echo, console_key_waiting and console_read_line
// (console.cpp), over the state kept here. Ctrl-C seen while reading or
// testing for a key raises interrupt 23h (Ctrl-Break raises 1Bh first); when
// the handler returns, DOS carries on with the call, as the real one does.
class Console {
public:
    Console(Frontend& frontend, Interrupts& interrupts, Screen& screen);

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
    friend int machine::console_read_key(machine::Machine&);
    friend int machine::console_key_waiting(machine::Machine&);
    friend void machine::console_read_line(machine::Machine&, char*, int);

    static bool is_break(int key);
    void end_input();
    int take_key();
    int dos_byte(int key);
    void echo(const char* text);
    void echo_typed(char c);
    void erase_last(std::string& typed);

    Frontend& frontend_;
    Interrupts& interrupts_;
    Screen& screen_;

    std::deque<int> type_ahead_;  // whole keys that the key-waiting test has taken from the front end
    int scan_to_give_ = -1;       // an extended key's scan code, which DOS gives on the read after its 0
    bool input_ended_ = false;
};

}  // namespace pc
