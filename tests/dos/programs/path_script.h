#pragma once
// Path lengths, the same on both machines: the DOS tests run this in
// DOSBox (PATHCK.EXE) and on the emulated PC, each on an empty C:, and
// compare what it prints. DOS takes at most 79 characters of a path after
// its drive letter and colon, whatever the path comes to (a long name part
// is cut, "." and ".." taken out): one more and every service that takes
// a path answers "path not found".
#include <string.h>

#include "machine/machine.h"

namespace path_script {

constexpr int k_path_room = 120;
constexpr int k_lengths[] = {79, 80};  // the longest DOS takes, and one more

struct Form {
    const char* name;
    const char* head;  // written before the long name part
};

// From C:\AAAAAAAA as the current directory.
const Form k_forms[] = {
    {"drive and root", "C:\\"},
    {"drive only", "C:"},
    {"root only", "\\"},
    {"relative", ""},
    {"in a folder", "C:\\AAAAAAAA\\"},
};

// head, then letters up to `text` characters after the drive, then tail.
inline void long_path(char* out, const char* head, char letter, int text, const char* tail) {
    strcpy(out, head);
    size_t drive = out[0] != 0 && out[1] == ':' ? 2 : 0;
    size_t end = drive + size_t(text) - strlen(tail);
    for (size_t i = strlen(out); i < end; ++i) out[i] = letter;
    out[end] = 0;
    strcat(out, tail);
}

inline void say(machine::Machine& m, const char* call, int ok) {
    if (ok) machine::console_print(m, " %s ok", call);
    else machine::console_print(m, " %s %d", call, machine::dos_last_error(m));
}

// Each service on a file and on a directory named by paths of `text`
// characters after the drive.
inline void each_service(machine::Machine& m, const Form& form, char letter, int text) {
    char file[k_path_room];
    char renamed[k_path_room];
    char dir[k_path_room];
    long_path(file, form.head, letter, text, ".TXT");
    long_path(renamed, form.head, letter, text, ".NEW");
    long_path(dir, form.head, char(letter + 1), text, "");
    machine::console_print(m, "%s, %d:", form.name, text);
    int handle = machine::dos_create(m, file, 0);
    say(m, "create", handle >= 0);
    if (handle >= 0) machine::dos_close(m, handle);
    handle = machine::dos_open(m, file, machine::k_open_read);
    say(m, "open", handle >= 0);
    if (handle >= 0) machine::dos_close(m, handle);
    int attrib = 0;
    say(m, "attrib", machine::dos_get_attributes(m, file, attrib));
    machine::FindData dta;
    say(m, "find", machine::dos_find_first(m, file, 0, dta));
    say(m, "rename", machine::dos_rename_file(m, file, renamed));
    say(m, "delete", machine::dos_delete_file(m, renamed));
    say(m, "md", machine::dos_make_directory(m, dir));
    say(m, "cd", machine::dos_change_directory(m, dir));
    machine::dos_change_directory(m, "C:\\AAAAAAAA");
    machine::console_write(m, "\n");
}

inline void run(machine::Machine& m) {
    machine::dos_make_directory(m, "C:\\AAAAAAAA");
    machine::dos_change_directory(m, "C:\\AAAAAAAA");
    char letter = 'B';
    for (const Form& form : k_forms) {
        for (int text : k_lengths) {
            each_service(m, form, letter, text);
            letter = char(letter + 2);
        }
    }
    // Long only by its dots: counted before they are taken out.
    char path[k_path_room];
    char letter_after_dots = 'D';
    for (int text : k_lengths) {
        strcpy(path, "C:");
        while (strlen(path) - 2 + 12 + 9 <= size_t(text)) strcat(path, "\\AAAAAAAA\\..");
        strcat(path, "\\");
        long_path(path + strlen(path), "", letter_after_dots++, text + 2 - int(strlen(path)), "");
        machine::console_print(m, "dots, %d:", int(strlen(path)) - 2);
        say(m, "md", machine::dos_make_directory(m, path));
        machine::console_write(m, "\n");
    }
    char cwd[64];
    machine::dos_current_directory(m, 0, cwd);
    machine::console_print(m, "current C:\\%s\n", cwd);
}

}  // namespace path_script
