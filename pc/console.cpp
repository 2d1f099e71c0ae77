#include "pc/console.h"

#include <cstdio>
#include <vector>

#include "machine/keys.h"
#include "pc/machine.h"

namespace pc {

Console::Console(Frontend& frontend, Interrupts& interrupts, Screen& screen)
    : frontend_(frontend), interrupts_(interrupts), screen_(screen) {}

void Console::install_default_break_handler() {
    FarPtr handler = interrupts_.add_handler([this](Regs&) {
        write_text("^C\n");
        exit_program(1);
    });
    interrupts_.set_vector(0x23, handler);
    // The BIOS's Ctrl-Break handler does nothing but return.
    interrupts_.set_vector(0x1B, interrupts_.add_handler([](Regs&) {}));
}

void Console::raise_break(int key) {
    if (key == k_key_ctrl_break) interrupts_.raise(0x1B);
    interrupts_.raise(0x23);
}

int Console::read_key() {
    for (;;) {
        int key;
        if (!pending_.empty()) {
            // Already sorted out by the key-waiting test.
            key = pending_.front();
            pending_.pop_front();
            return key;
        }
        key = frontend_.wait_key();
        if (is_scan_code(key)) return key;
        if (key == k_key_end_of_input) {
            input_ended_ = true;
            // No more input will come: as Ctrl-C; a program whose handler
            // returns gets Esc, so that whatever it waits for ends.
            raise_break(k_key_ctrl_c);
            return k_key_esc;
        }
        if (key == k_key_ctrl_c || key == k_key_ctrl_break) {
            raise_break(key);
            continue;
        }
        if (key < 0) continue;
        if (key == k_key_extended) scan_next_ = true;
        return key & 0xFF;
    }
}

bool Console::is_scan_code(int key) {
    // The byte after an extended key's 0 is its scan code: Ctrl-@ is 0, 3,
    // and that 3 is not a Ctrl-C.
    if (!scan_next_ || key < 0 || key > 0xFF) return false;
    scan_next_ = false;
    return true;
}

int Console::read_key_echo() {
    int key = read_key();
    if (key != k_key_extended) write_char(char(key));
    return key;
}

bool Console::key_waiting() {
    for (;;) {
        if (!pending_.empty()) return true;
        int key = frontend_.poll_key();
        if (key == k_key_none) return false;
        if (is_scan_code(key)) {
            pending_.push_back(key);
            continue;
        }
        if (key == k_key_end_of_input) {
            input_ended_ = true;
            raise_break(k_key_ctrl_c);
            return false;
        }
        if (key == k_key_ctrl_c || key == k_key_ctrl_break) {
            raise_break(key);
            continue;
        }
        if (key == k_key_extended) scan_next_ = true;
        pending_.push_back(key & 0xFF);
    }
}

std::string Console::read_line() {
    // Keys the program has already seen waiting are the line's beginning.
    std::string typed;
    while (!pending_.empty()) {
        int key = pending_.front();
        pending_.pop_front();
        if (key == k_key_enter) {
            echo_to_screen(typed + "\n");
            return typed;
        }
        if (key == k_key_backspace) {
            if (!typed.empty()) typed.pop_back();
            continue;
        }
        typed += char(key);
    }
    for (;;) {
        std::string line;
        int result = frontend_.wait_line(line);
        if (result == k_line_ok) {
            typed += line;
            echo_to_screen(typed + "\n");
            return typed;
        }
        if (result == k_line_break) {
            raise_break(k_key_ctrl_c);
            continue;
        }
        input_ended_ = true;
        raise_break(k_key_ctrl_c);
        return std::string();
    }
}

void Console::echo_to_screen(const std::string& text) {
    // The terminal has echoed the line itself; only video memory needs it.
    for (char c : text) {
        if (c == '\n') screen_.write_console_char('\r');
        screen_.write_console_char(c);
    }
}

void Console::write_char(char c) {
    screen_.write_console_char(c);
    frontend_.console_output(c);
}

void Console::write_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        // Text-mode stdout puts CR before each LF on the screen; the front end
        // gets the line feed alone, as a program of today would print it.
        if (*p == '\n') screen_.write_console_char('\r');
        screen_.write_console_char(*p);
        frontend_.console_output(*p);
    }
}

void Console::vprint(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    write_text(buf.data());
}

void Console::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

}  // namespace pc
