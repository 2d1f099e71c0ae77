// The installer's console: replies typed as lines, single keys, the keyboard
// buffer, and a keyword search over text.
#include <cstring>

#include "install/install.h"
#include "machine/keys.h"

namespace install {

void clear_screen(Install& in) { machine::screen_clear_window(in.machine); }

void read_reply(Install& in, char* buffer) { machine::console_read_line(in.machine, buffer, k_reply_bytes); }

int read_menu_choice(Install& in) {
    char reply[k_reply_bytes];
    flush_keyboard(in);
    read_reply(in, reply);
    normalize_reply(reply);
    if (reply[0] == 0 || reply[1] != 0) return -1;
    // Signed, as the character always was: a byte above 127 gives a negative
    // number, which every range test rejects.
    return int(static_cast<signed char>(reply[0])) - '0';
}

int ask_yes_no(Install& in) {
    flush_keyboard(in);
    for (;;) {
        char key = upper(char(machine::console_read_key_echo(in.machine)));
        if (key == 'Y' || key == 'N') {
            machine::console_write(in.machine, "\n");
            return key == 'Y';
        }
        machine::console_write(in.machine, "\n   please enter 'y' or 'n': ");
    }
}

void normalize_reply(char* text) {
    char* out = text;
    for (const char* p = text; *p && *p != '\r' && *p != '\n'; ++p) {
        if (*p == ' ') continue;
        *out++ = upper(*p);
    }
    *out = 0;
}

void flush_keyboard(Install& in) {
    while (machine::console_key_waiting(in.machine)) machine::console_read_key(in.machine);
}

void wait_for_enter(Install& in, const char* label) {
    machine::console_print(in.machine, "%s \n . . . press <ENTER> when ready", label);
    flush_keyboard(in);
    while (machine::console_read_key(in.machine) != machine::k_key_enter) {
    }
}

int find_keyword(const char* keyword, const char* text, int n) {
    if (n <= 0 || keyword[0] == 0) return -1;
    for (int i = 0; i < n; ++i) {
        if (upper(text[i]) != keyword[0]) continue;
        int k = 0;
        for (; keyword[k]; ++k) {
            if (i + k >= n) return -1;  // the keyword runs past the text: no later start can fit
            if (upper(text[i + k]) != keyword[k]) break;
        }
        if (keyword[k] == 0) return i;
    }
    return -1;
}

}  // namespace install
