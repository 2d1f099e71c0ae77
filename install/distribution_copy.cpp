// The copy of the whole system: INSTALL.DAT read from the start drive into
// one list, then each file copied in turn, with a prompt wherever the list
// names the next diskette.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

constexpr const char* k_copying = "\n\nCopying files . . . please wait";

char start_letter(const Install& in) { return char('A' + in.state.start_drive); }

[[noreturn]] void fail(Install& in, const char* message) {
    machine::console_write(in.machine, message);
    fail_install(in);
}

void ask_for_diskette(Install& in, const char* line) {
    // The label is what stands between the "[" and the last character, which
    // should be "]" but is dropped whatever it is.
    char label[k_list_piece_chars + 1];
    size_t n = std::strlen(line);
    size_t label_chars = n >= 2 ? n - 2 : 0;
    std::memcpy(label, line + 1, label_chars);
    label[label_chars] = 0;
    machine::console_print(in.machine, "\n\nPlease insert in drive %c: diskette with label ", start_letter(in));
    wait_for_enter(in, label);
    machine::console_write(in.machine, k_copying);
}

}  // namespace

void copy_distribution(Install& in) {
    in.file_list = static_cast<char*>(machine::malloc(in.machine, k_file_list_bytes));
    if (!in.file_list) fail(in, "\nERROR: not enough memory to run install\n");
    read_install_list(in);
    machine::console_write(in.machine, k_copying);
    const char* entry = in.file_list;
    for (; in.entry_count > 0; --in.entry_count) {
        if (entry[0] == '[')
            ask_for_diskette(in, entry);
        else
            copy_file(in, entry, in.state.dest_dir);
        entry += std::strlen(entry) + 1;
    }
    machine::free(in.machine, in.file_list);
    in.file_list = nullptr;
}

void read_install_list(Install& in) {
    char path[] = "A:INSTALL.DAT";
    path[0] = start_letter(in);
    // Text mode: the list ends at a Ctrl-Z, and CR LF comes in as one line feed.
    machine::Stream* list = machine::fopen(in.machine, path, "rt");
    if (!list) fail(in, "\n File INSTALL.DAT not found . . .");

    in.entry_count = 0;
    long used = 0;
    char line[k_list_piece_chars + 1];
    while (machine::fgets(in.machine, line, sizeof line, list)) {
        normalize_reply(line);
        long chars = long(std::strlen(line));
        if (chars == 0) continue;
        used += chars + 1;
        if (used >= k_file_list_bytes) {
            machine::fclose(in.machine, list);
            fail(in, "\n INSTALL.DAT too large . . .");
        }
        std::memcpy(in.file_list + used - chars - 1, line, size_t(chars) + 1);
        ++in.entry_count;
    }
    machine::fclose(in.machine, list);
}

}  // namespace install
