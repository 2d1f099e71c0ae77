#include "pc/console.h"

#include <cstring>
#include <utility>

#include "machine/keys.h"
#include "pc/machine.h"

namespace pc {

Console::Console(Frontend& frontend, Interrupts& interrupts, Screen& screen)
    : frontend_(frontend), interrupts_(interrupts), screen_(screen) {}

void Console::install_default_break_handler() {
    machine::FarPtr handler = interrupts_.add_handler([this](machine::Regs&) {
        write_standard_output("^C\r\n", 4);
        machine::exit_program(1);
    });
    interrupts_.set_vector(0x23, handler);
    // The BIOS's Ctrl-Break handler does nothing but return.
    interrupts_.set_vector(0x1B, interrupts_.add_handler([](machine::Regs&) {}));
}

void Console::raise_break(int key) {
    if (key == k_key_ctrl_break) interrupts_.raise(0x1B);
    interrupts_.raise(0x23);
}

bool Console::is_break(int key) {
    return key == k_key_ctrl_break || (key >= 0 && key_char(key) == machine::k_key_ctrl_c);
}

// No more input will come: as Ctrl-C, so that whatever the program waits for ends.
void Console::end_input() {
    input_ended_ = true;
    raise_break(machine::k_key_ctrl_c);
}

// The next key for a read: what a read after 08h's 0 has still to take (as
// the character the scan code reads as), else the first key typed ahead,
// else the front end's next (or the end of input).
int Console::take_key() {
    if (scan_to_give_ >= 0) return std::exchange(scan_to_give_, -1);
    if (!type_ahead_.empty()) {
        int key = type_ahead_.front();
        type_ahead_.pop_front();
        return key;
    }
    return frontend_.wait_key();
}

// A whole key as functions 01h, 07h and 08h give it: its character, or 0
// now and its scan code on the next read.
int Console::dos_byte(int key) {
    if (key_char(key) != 0) return key_char(key);
    scan_to_give_ = key_scan(key);
    return machine::k_key_extended;
}

}  // namespace pc

namespace machine {

int console_read_key(Machine& m) {
    pc::Console& con = m.console();
    // The second half of an extended key is a byte as it is, whatever its value.
    if (con.scan_to_give_ >= 0) return std::exchange(con.scan_to_give_, -1);
    for (;;) {
        int key = con.take_key();
        if (key == pc::k_key_end_of_input) {
            // A program whose handler returns gets Esc.
            con.end_input();
            return k_key_esc;
        }
        if (pc::Console::is_break(key)) {
            con.raise_break(key);
            continue;
        }
        if (key < 0) continue;
        return con.dos_byte(key);
    }
}

int console_read_key_echo(Machine& m) {
    int key = console_read_key(m);
    if (key != k_key_extended) console_write_char(m, char(key));
    return key;
}

int console_key_waiting(Machine& m) {
    pc::Console& con = m.console();
    if (con.scan_to_give_ >= 0 || !con.type_ahead_.empty()) return 1;
    for (;;) {
        int key = con.frontend_.poll_key();
        if (key == pc::k_key_none) return 0;
        if (key == pc::k_key_end_of_input) {
            con.end_input();
            return 0;
        }
        if (pc::Console::is_break(key)) {
            con.raise_break(key);
            continue;
        }
        con.type_ahead_.push_back(key);
        return 1;
    }
}

namespace {
// A typed line holds this many characters, as DOS's line input in a
// buffer of 256 bytes: 254 and the CR. More are not taken.
constexpr size_t k_line_most = 254;
}  // namespace

// DOS's editing: Backspace (Ctrl-H) and Left take back the last character,
// Esc starts the line again, other extended keys are ignored. At end of
// input the program gets what was typed, or an empty line after Ctrl-C
// handling.
void console_read_line(Machine& m, char* buffer, int bytes) {
    if (bytes <= 0) return;
    pc::Console& con = m.console();
    std::string typed;
    for (;;) {
        int key = con.take_key();
        if (key == pc::k_key_end_of_input) {
            if (typed.empty()) con.end_input();
            else con.echo("\n");  // a last line without its end
            break;
        }
        if (pc::Console::is_break(key)) {
            con.raise_break(key);
            typed.clear();  // a handler that returns: DOS takes the line again from the start
            continue;
        }
        if (key < 0) continue;
        int c = pc::key_char(key);
        if (c == k_key_extended) {
            if (pc::key_scan(key) == k_scan_left) con.erase_last(typed);
            continue;  // the other extended keys do nothing here
        }
        // DOS echoes the CR alone: the cursor goes back to the line's start.
        if (c == k_key_enter) {
            con.echo("\r");
            break;
        }
        if (c == k_key_backspace) {
            con.erase_last(typed);
            continue;
        }
        if (c == k_key_esc) {
            con.echo("\\\n");
            typed.clear();
            continue;
        }
        // Ctrl-J only moves the echo to a new line; a full line takes only
        // its end.
        if (c == '\n') {
            con.echo("\n");
            continue;
        }
        if (typed.size() >= k_line_most) continue;
        typed += char(c);
        con.echo_typed(char(c));
    }
    size_t n = typed.size() < size_t(bytes - 1) ? typed.size() : size_t(bytes - 1);
    std::memcpy(buffer, typed.data(), n);
    buffer[n] = 0;
}

void console_write_char(Machine& m, char c) { m.console().write_char(c); }

}  // namespace machine

namespace pc {

// A control character is kept in the line as it is and shown as DOS shows
// it: ^ and its letter, a Tab as blanks to the next tab stop. (DOSBox
// echoes the character's glyph instead; DOS's own line input does not.)
void Console::echo_typed(char c) {
    constexpr int k_tab_stop = 8;
    if (c == '\t') {
        do echo(" ");
        while ((screen_.cursor_col() - 1) % k_tab_stop != 0);
        return;
    }
    if (uint8_t(c) < 32) {
        char text[3] = {'^', char(c + 64), 0};
        echo(text);
        return;
    }
    char text[2] = {c, 0};
    echo(text);
}

// Takes back the last character, and its echo's last cell (both of ^X).
void Console::erase_last(std::string& typed) {
    if (typed.empty()) return;
    char last = typed.back();
    typed.pop_back();
    echo("\b \b");
    if (uint8_t(last) < 32 && last != '\t') echo("\b \b");
}

// Typing shows on the screen, and to the typist; it is not the program's output.
void Console::echo(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') screen_.write_console_char('\r');
        screen_.write_console_char(*p);
        frontend_.line_echo(*p);
    }
}

void Console::write_char(char c) {
    screen_.write_console_char(c);
    frontend_.console_output(c);
}

void Console::write_standard_output(const char* bytes, int count) {
    screen_.write_console_text(bytes, count);
    frontend_.console_output_text(bytes, count);
}

}  // namespace pc
