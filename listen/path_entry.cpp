#include <cstdio>
#include <cstring>

#include "listen/listen.h"
#include "machine/keys.h"

namespace listen {

namespace {

constexpr int k_max_typed = 50;
constexpr int k_read_back_bytes = 80;  // drive, colon, backslash, path, terminator

bool is_accepted(int c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    static constexpr char k_punctuation[] = "\\:_-.^{}@&!#%~()'";
    return c != 0 && std::strchr(k_punctuation, c) != nullptr;
}

// The text ends at column 80; past it there is no cell of the entry line, and
// a write there would land on the status line below.
void blank_cell(Listen& l, int col, int row) {
    if (col > machine::k_screen_cols) return;
    machine::screen_goto_xy(l.machine, col, row);
    machine::screen_write(l.machine, " ");
    machine::screen_goto_xy(l.machine, col, row);
}

// DOS character output keeps the colour of the cell, which blank_cell set.
void echo(Listen& l, int col, char c) {
    if (col > machine::k_screen_cols) return;
    machine::console_write_char(l.machine, c);
}

// Gives the number of characters typed, or 0 when the entry was abandoned.
int type_text(Listen& l, int col, int row, char* text) {
    int n = 0;
    blank_cell(l, col, row);
    while (n <= k_max_typed) {
        int key = machine::console_read_key(l.machine);
        if (key == machine::k_key_backspace) {
            if (n == 0) continue;
            --n;
            --col;
            blank_cell(l, col, row);
        } else if (is_accepted(key)) {
            text[n] = char(key);
            echo(l, col, char(key));
            ++n;
            ++col;
            blank_cell(l, col, row);
        } else if (key == machine::k_key_enter) {
            if (n == 0) return 0;
            text[n] = 0;
            return n;
        } else if (key == machine::k_key_esc) {
            return 0;
        } else if (key == machine::k_key_extended) {
            machine::console_read_key(l.machine);
        }
    }
    return 0;  // a 51st character drops the text
}

void report_change_failure(Listen& l) {
    if (!l.critical_error) {
        // A letter with no drive behind it left DOS where it was; keep
        // current_drive true to DOS, so that a later failure goes back to a
        // drive that exists.
        l.current_drive = int16_t(machine::dos_default_drive(l.machine) + 1);
        l.error_shown = int16_t(show_status(l, k_code_no_directory));
        return;
    }
    l.current_drive = l.previous_drive;
    machine::dos_select_drive(l.machine, l.current_drive - 1);
    l.error_shown = int16_t(show_status(l, l.critical_error));
}

}  // namespace

int read_path(Listen& l, int col, int row, char* out) {
    char text[k_dir_bytes] = {};
    if (!type_text(l, col, row, text)) return 0;
    normalize_path(text);
    select_drive(l, text);
    if (!machine::dos_change_directory(l.machine, text)) {
        report_change_failure(l);
        return 0;
    }
    read_current_directory(l, out, k_read_back_bytes);
    append_backslash(out);
    return 1;
}

}  // namespace listen
