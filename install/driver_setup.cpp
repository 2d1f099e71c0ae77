// How the driver gets loaded: a device line in CONFIG.SYS, a command line in
// AUTOEXEC.BAT, or the one-line QVOX.BAT; and the driver files copied to
// where those lines say they are.
#include <cstdio>
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

constexpr char k_ctrl_z = 26;
// "device=", the whole destination, the driver's file name and its options.
constexpr int k_load_line_bytes = k_install_path_bytes + 48;

void load_line(const Install& in, int config, char line[k_load_line_bytes]) {
    std::snprintf(line, k_load_line_bytes, "%s%s%s%s", config ? "device=" : "", in.state.dest_path,
                  config ? "\\QUAVOX.SYS " : "\\QUAVOX.COM ", in.state.driver_options);
}

// A load line that names a driver file which is not there loads nothing:
// the set-up has failed, and the run will leave the start-up file as it was.
// The other driver file is copied too, but its line is not the one written.
void copy_driver_files(Install& in, int config) {
    int sys = copy_file(in, "QUAVOX.SYS", in.state.dest_dir);
    int com = copy_file(in, "QUAVOX.COM", in.state.dest_dir);
    if (!(config ? sys : com)) in.setup_failed = 1;
}

// An error stays on the screen, without the "modified" message after it;
// the driver files are wanted all the same.
void finish(Install& in, int result, const char* file_name, int config) {
    if (result == k_replace_cannot_open) {
        machine::console_print(in.machine, "\nERROR: cannot open file %s\n", file_name);
        in.setup_failed = 1;
    } else if (result == k_replace_cannot_write) {
        machine::console_print(in.machine, "\nERROR: cannot write file %s\n", file_name);
        in.setup_failed = 1;
    } else {
        clear_screen(in);
        machine::console_print(in.machine, "\n\n\n  File %s was modified\n", file_name);
    }
    copy_driver_files(in, config);
}

// Start-up files are read into far memory through a near window of this size.
constexpr long k_read_window_bytes = 512;

void release_text(Install& in, FarText& text) {
    machine::dos_free_memory(in.machine, text.segment);
    text.segment = 0;
}

// The file's content, less a final Ctrl-Z, in a DOS memory block of its own;
// 0 when it could not all be read. A file too long for any block ends the
// installer.
int read_whole_file(Install& in, machine::Stream* file, long length, FarText* text) {
    text->machine = &in.machine;
    text->segment = 0;
    if (length <= k_startup_file_max_bytes)
        text->segment = machine::dos_allocate_memory(in.machine, uint16_t((length + 15) / 16));
    if (!text->segment) {
        machine::fclose(in.machine, file);
        machine::console_write(in.machine, "\nERROR: not enough memory to run install\n");
        fail_install(in);
    }
    // Only the whole file is edited: a part of it written back would lose the rest.
    char window[k_read_window_bytes];
    long got = 0;
    while (got < length) {
        long want = length - got < k_read_window_bytes ? length - got : k_read_window_bytes;
        long n = long(machine::fread(in.machine, window, 1, size_t(want), file));
        if (n <= 0) break;
        machine::far_write_block(in.machine, far_text_at(*text, got), window, uint16_t(n));
        got += n;
    }
    machine::fclose(in.machine, file);
    if (got != length) {
        release_text(in, *text);
        return 0;
    }
    text->size = got;
    if (far_text_byte(*text, got - 1) == k_ctrl_z) --text->size;
    return 1;
}

// The content with the removable line taken out, then the load line. A last
// line without its line end is ended first, so that the two do not run together.
int write_edited(Install& in, const char* file_name, const FarText& text, int config, const char* line) {
    FilePiece pieces[4];
    int count = 0;
    long size = text.size;
    long start = size, end = size;
    find_removable_line(text, config, &start, &end);
    pieces[count++] = {nullptr, start, &text, 0};
    pieces[count++] = {nullptr, size - end, &text, end};
    long last_kept = end < size ? size - 1 : start - 1;
    if (last_kept >= 0 && !is_line_end(far_text_byte(text, last_kept))) pieces[count++] = {"\r\n", 2};
    pieces[count++] = {line, long(std::strlen(line))};
    return stage_file(in, file_name, 0, pieces, count);
}

}  // namespace

void edit_startup_file(Install& in, int config) {
    option_dialogue(in);
    char line[k_load_line_bytes];
    load_line(in, config, line);
    const char* file_name = config ? "C:\\CONFIG.SYS" : "C:\\AUTOEXEC.BAT";

    machine::Stream* file = machine::fopen(in.machine, file_name, "rb");
    if (!file) {
        machine::console_print(in.machine, "\n\n File %s does not exist, create one? [y/n]: ", file_name);
        if (!ask_yes_no(in)) return;
        FilePiece only = {line, long(std::strlen(line))};
        finish(in, stage_file(in, file_name, 0, &only, 1), file_name, config);
        return;
    }
    long length = machine::filelength(in.machine, file);
    if (length == 0) {
        // An empty file is taken as a new one: the load line becomes its content.
        machine::fclose(in.machine, file);
        FilePiece only = {line, long(std::strlen(line))};
        finish(in, stage_file(in, file_name, 0, &only, 1), file_name, config);
        return;
    }
    FarText text;
    if (length < 0 || !read_whole_file(in, file, length, &text)) {
        if (length < 0) machine::fclose(in.machine, file);
        machine::console_print(in.machine, "\nERROR: cannot not read file %s\n", file_name);
        in.setup_failed = 1;
        copy_driver_files(in, config);
        return;
    }
    int result = write_edited(in, file_name, text, config, line);
    release_text(in, text);
    finish(in, result, file_name, config);
}

void batch_file_name(const Install& in, char* out, size_t out_bytes) {
    if (is_hard_disk_destination(in)) {
        std::snprintf(out, out_bytes, "%s\\QVOX.BAT", in.state.dest_path);
    } else {
        std::snprintf(out, out_bytes, "%c:\\QVOX.BAT", char('A' + in.state.start_drive));
    }
}

void write_batch_file(Install& in) {
    option_dialogue(in);
    char name[k_batch_name_bytes];
    batch_file_name(in, name, sizeof name);
    // Text mode: the option text's own CR LF comes out as CR CR LF, as the
    // batch file has always been written.
    char text[k_driver_options_chars + 16];
    std::snprintf(text, sizeof text, "QUAVOX.COM %s", in.state.driver_options);
    FilePiece only = {text, long(std::strlen(text))};
    int result = stage_file(in, name, 1, &only, 1);
    if (result == k_replace_cannot_open) machine::console_print(in.machine, "\nERROR: cannot open file %s\n", name);
    if (result == k_replace_cannot_write) machine::console_print(in.machine, "\nERROR: cannot write file %s\n", name);
    if (result == k_replace_cannot_open || result == k_replace_cannot_write) in.setup_failed = 1;
    if (is_hard_disk_destination(in) && !copy_file(in, "QUAVOX.COM", in.state.dest_dir)) in.setup_failed = 1;
}

}  // namespace install
