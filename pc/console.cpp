#include "pc/console.h"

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
            raise_break(machine::k_key_ctrl_c);
            return machine::k_key_esc;
        }
        if (key == machine::k_key_ctrl_c || key == k_key_ctrl_break) {
            raise_break(key);
            continue;
        }
        if (key < 0) continue;
        if (key == machine::k_key_extended) scan_next_ = true;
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
    if (key != machine::k_key_extended) write_char(char(key));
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
            raise_break(machine::k_key_ctrl_c);
            return false;
        }
        if (key == machine::k_key_ctrl_c || key == k_key_ctrl_break) {
            raise_break(key);
            continue;
        }
        if (key == machine::k_key_extended) scan_next_ = true;
        pending_.push_back(key & 0xFF);
    }
}

namespace {
constexpr size_t k_line_most = 255;  // a typed line holds this many characters; more are not taken
}  // namespace

// The next key of a line: first those the key-waiting test has seen.
int Console::line_key() {
    if (!pending_.empty()) {
        int key = pending_.front();
        pending_.pop_front();
        return key;
    }
    int key = frontend_.wait_key();
    is_scan_code(key);  // read here as what follows its 0, whatever it is
    return key;
}

std::string Console::read_line() {
    std::string typed;
    for (;;) {
        int key = line_key();
        if (key == machine::k_key_extended) {
            int scan = line_key();
            if (scan == machine::k_scan_left) erase_last(typed);
            if (scan != k_key_end_of_input) continue;  // the other extended keys do nothing here
            key = scan;
        }
        if (key == k_key_end_of_input) {
            if (!typed.empty()) {  // a last line without its end
                echo("\n");
                return typed;
            }
            input_ended_ = true;
            raise_break(machine::k_key_ctrl_c);
            return std::string();
        }
        if (key == machine::k_key_ctrl_c || key == k_key_ctrl_break) {
            raise_break(key);
            typed.clear();  // a handler that returns: DOS takes the line again from the start
            continue;
        }
        if (key == machine::k_key_enter) {
            echo("\n");
            return typed;
        }
        if (key == machine::k_key_backspace) {
            erase_last(typed);
            continue;
        }
        if (key == machine::k_key_esc) {
            echo("\\\n");
            typed.clear();
            continue;
        }
        // Other control keys are not typed; a full line takes only its end.
        if (key < 32 || key > 0xFF || typed.size() >= k_line_most) continue;
        typed += char(key);
        char text[2] = {char(key), 0};
        echo(text);
    }
}

void Console::erase_last(std::string& typed) {
    if (typed.empty()) return;
    typed.pop_back();
    echo("\b \b");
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
    for (int i = 0; i < count; ++i) {
        screen_.write_console_char(bytes[i]);
        // The CR of a CR LF is DOS's: the front end shows host text, where
        // a program of today prints the line feed alone.
        bool line_end_cr = bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n';
        if (!line_end_cr) frontend_.console_output(bytes[i]);
    }
}

}  // namespace pc
