// One file from the start drive to the destination directory, its
// directory entered or made, its contents carried through copy_buffer.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The destination of every copy is taken from the root of the destination
// drive, also when the destination was typed without a backslash (C:QUAVOX):
// the flow has already made that directory current, and going on from there
// would put the files one level deeper.
void destination_path(const char* dest_dir, const char* name, char* out) {
    out[0] = 0;
    if (dest_dir[0] != 0 && !is_separator(dest_dir[0])) std::strcat(out, "\\");
    std::strcat(out, dest_dir);
    if (name[0] != '\\') std::strcat(out, "\\");
    std::strcat(out, name);
}

// While the copy runs, a Ctrl-C removes what it has written so far.
void begin_copy(Install& in, int source, int dest, const char* dest_path) {
    CopyUnderWay& c = in.copying;
    c.source = source;
    c.dest = dest;
    std::strcpy(c.dest_path, dest_path);
    c.active = 1;
    guard_break(in);
}

void end_copy(Install& in) {
    in.copying.active = 0;
    guard_break(in);
}

// A short write leaves a file that looks installed but is not: it goes,
// before the installer ends.
[[noreturn]] void out_of_space(Install& in, int source, int dest, const char* dest_path) {
    end_copy(in);
    machine::dos_close(in.machine, dest);
    machine::dos_close(in.machine, source);
    machine::dos_delete_file(in.machine, dest_path);
    machine::console_write(in.machine, "\n\nERROR - Insufficient disk space!\n");
    fail_install(in);
}

int enter_or_make_directory(Install& in, const char* dir) {
    // An existing directory stays current; a new one is only made.
    if (machine::dos_change_directory(in.machine, dir)) return 1;
    return machine::dos_make_directory(in.machine, dir);
}

}  // namespace

int copy_file(Install& in, const char* name, const char* dest_dir) {
    if (!name_stays_inside(name)) {
        machine::console_print(in.machine, "\n File %s leads out of the destination directory: not copied\n", name);
        return 0;
    }
    // Paths that do not fit their buffers could name no file DOS would open.
    size_t name_chars = std::strlen(name);
    if (name_chars + 2 >= size_t(k_install_path_bytes)) {
        machine::console_print(in.machine, "\n File %c:%s not found\n", char('A' + in.state.start_drive), name);
        return 0;
    }
    if (std::strlen(dest_dir) + name_chars + 2 >= size_t(k_install_path_bytes)) {
        machine::console_print(in.machine, "\n Cannot open file %s\\%s\n", dest_dir, name);
        return 0;
    }
    char source_path[k_install_path_bytes];
    char dest_path[k_install_path_bytes];
    char dir[k_install_path_bytes];
    source_path[0] = char('A' + in.state.start_drive);
    source_path[1] = ':';
    std::strcpy(source_path + 2, name);
    destination_path(dest_dir, name, dest_path);

    directory_part(dest_path, dir);
    if (!enter_or_make_directory(in, dir)) {
        machine::console_print(in.machine, "\n Unable to create directory %s\n", dir);
        return 0;
    }
    int source = machine::dos_open(in.machine, source_path, machine::k_open_read);
    if (source < 0) {
        machine::console_print(in.machine, "\n File %s not found\n", source_path);
        return 0;
    }
    // The size when opened: a source that gives fewer bytes than that has
    // shrunk under the copy, and what arrived is not the file.
    long size = machine::dos_seek(in.machine, source, 0, machine::k_seek_end);
    if (size < 0 || machine::dos_seek(in.machine, source, 0, machine::k_seek_set) != 0) {
        machine::dos_close(in.machine, source);
        machine::console_print(in.machine, "\n File %s not found\n", source_path);
        return 0;
    }
    int dest = machine::dos_create(in.machine, dest_path, 0);
    if (dest < 0) {
        machine::console_print(in.machine, "\n Cannot open file %s\n", dest_path);
        machine::dos_close(in.machine, source);
        return 0;
    }
    begin_copy(in, source, dest, dest_path);
    char* buffer = in.state.copy_buffer;
    long total = 0;
    for (;;) {
        long got = machine::dos_read(in.machine, source, buffer, k_copy_buffer_bytes);
        if (got < 0 || (got == 0 && total < size)) {
            // A source that fails or shrinks half way is not installed as if it were whole.
            end_copy(in);
            machine::dos_close(in.machine, dest);
            machine::dos_close(in.machine, source);
            machine::dos_delete_file(in.machine, dest_path);
            machine::console_print(in.machine, "\n File %s not found\n", source_path);
            return 0;
        }
        if (got == 0) break;
        total += got;
        if (machine::dos_write(in.machine, dest, buffer, got) < got) out_of_space(in, source, dest, dest_path);
    }
    end_copy(in);  // every byte is there: a Ctrl-C from here on leaves a whole file
    machine::dos_close(in.machine, source);
    machine::dos_close(in.machine, dest);
    return 1;
}

void directory_part(const char* path, char* out) {
    // Searched from the end; a backslash in first place is the root itself.
    for (size_t i = std::strlen(path); i > 1; --i) {
        if (path[i - 1] != '\\') continue;
        std::memcpy(out, path, i - 1);
        out[i - 1] = 0;
        return;
    }
    std::strcpy(out, "\\");
}

int name_stays_inside(const char* name) {
    if (std::strchr(name, ':')) return 0;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p != 0 && !is_separator(*p)) continue;
        if (p - part == 2 && part[0] == '.' && part[1] == '.') return 0;
        if (*p == 0) return 1;
        part = p + 1;
    }
}

}  // namespace install
