// How the driver gets loaded: a device line in CONFIG.SYS, a command line in
// AUTOEXEC.BAT, or the one-line QVOX.BAT; and the driver files copied to
// where those lines say they are.
#include <string>

#include "install/install.h"

namespace {

constexpr char k_ctrl_z = 26;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

std::string load_line(const Install& in, int config) {
    std::string line = config ? "device=" : "";
    line += in.state.dest_path;
    line += config ? "\\QUAVOX.SYS " : "\\QUAVOX.COM ";
    line += in.state.driver_options;
    return line;
}

// A load line that names a driver file which is not there loads nothing:
// the set-up has failed, and the run will leave the start-up file as it was.
void copy_driver_files(Install& in) {
    int sys = copy_file(in, "QUAVOX.SYS", in.state.dest_dir);
    int com = copy_file(in, "QUAVOX.COM", in.state.dest_dir);
    if (!sys || !com) in.setup_failed = 1;
}

// An error stays on the screen, without the "modified" message after it;
// the driver files are wanted all the same.
void finish(Install& in, int result, const char* file_name) {
    pc::Console& con = in.machine.console;
    if (result == k_replace_cannot_open) {
        con.print("\nERROR: cannot open file %s\n", file_name);
        in.setup_failed = 1;
    } else if (result == k_replace_cannot_write) {
        con.print("\nERROR: cannot write file %s\n", file_name);
        in.setup_failed = 1;
    } else {
        clear_screen(in);
        con.print("\n\n\n  File %s was modified\n", file_name);
    }
    copy_driver_files(in);
}

// The file's content, less a final Ctrl-Z, in a buffer of its own; a null
// pointer when it could not all be read. A file too long for any buffer
// ends the installer.
char* read_whole_file(Install& in, pc::Stream* file, long length, long* size) {
    pc::Stdio& io = in.machine.stdio;
    char* content = nullptr;
    if (length <= k_startup_file_max_bytes) content = static_cast<char*>(in.machine.heap.malloc(size_t(length)));
    if (!content) {
        io.fclose(file);
        in.machine.console.write_text("\nERROR: not enough memory to run install\n");
        fail_install(in);
    }
    // Only the whole file is edited: a part of it written back would lose the rest.
    long got = long(io.fread(content, 1, size_t(length), file));
    io.fclose(file);
    if (got != length) {
        in.machine.heap.free(content);
        return nullptr;
    }
    if (content[got - 1] == k_ctrl_z) --got;
    *size = got;
    return content;
}

// The content with the removable line taken out, then the load line. A last
// line without its line end is ended first, so that the two do not run together.
int write_edited(Install& in, const char* file_name, const char* content, long size, int config,
                 const std::string& line) {
    FilePiece pieces[4];
    int count = 0;
    long start = size, end = size;
    find_removable_line(content, size, config, &start, &end);
    pieces[count++] = {content, start};
    pieces[count++] = {content + end, size - end};
    const char* last_kept = end < size ? content + size - 1 : start > 0 ? content + start - 1 : nullptr;
    if (last_kept && !is_line_end(*last_kept)) pieces[count++] = {"\r\n", 2};
    pieces[count++] = {line.data(), long(line.size())};
    return stage_file(in, file_name, 0, pieces, count);
}

}  // namespace

void edit_startup_file(Install& in, int config) {
    option_dialogue(in);
    std::string line = load_line(in, config);
    const char* file_name = config ? "C:\\CONFIG.SYS" : "C:\\AUTOEXEC.BAT";
    pc::Console& con = in.machine.console;

    pc::Stream* file = in.machine.stdio.fopen(file_name, "rb");
    if (!file) {
        con.print("\n\n File %s does not exist, create one? [y/n]: ", file_name);
        if (!ask_yes_no(in)) return;
        FilePiece only = {line.data(), long(line.size())};
        finish(in, stage_file(in, file_name, 0, &only, 1), file_name);
        return;
    }
    long length = in.machine.stdio.filelength(file);
    if (length == 0) {
        // An empty file is taken as a new one: the load line becomes its content.
        in.machine.stdio.fclose(file);
        FilePiece only = {line.data(), long(line.size())};
        finish(in, stage_file(in, file_name, 0, &only, 1), file_name);
        return;
    }
    long size = 0;
    char* content = length > 0 ? read_whole_file(in, file, length, &size) : nullptr;
    if (!content) {
        if (length < 0) in.machine.stdio.fclose(file);
        con.print("\nERROR: cannot not read file %s\n", file_name);
        in.setup_failed = 1;
        copy_driver_files(in);
        return;
    }
    int result = write_edited(in, file_name, content, size, config, line);
    in.machine.heap.free(content);
    finish(in, result, file_name);
}

void write_batch_file(Install& in) {
    option_dialogue(in);
    std::string name;
    if (is_hard_disk_destination(in)) {
        name = std::string(in.state.dest_path) + "\\QVOX.BAT";
    } else {
        name = std::string(1, char('A' + in.state.start_drive)) + ":\\QVOX.BAT";
    }
    // Text mode: the option text's own CR LF comes out as CR CR LF, as the
    // batch file has always been written.
    std::string text = std::string("QUAVOX.COM ") + in.state.driver_options;
    FilePiece only = {text.data(), long(text.size())};
    int result = stage_file(in, name.c_str(), 1, &only, 1);
    if (result == k_replace_cannot_open) in.machine.console.print("\nERROR: cannot open file %s\n", name.c_str());
    if (result == k_replace_cannot_write) in.machine.console.print("\nERROR: cannot write file %s\n", name.c_str());
    if (result == k_replace_cannot_open || result == k_replace_cannot_write) in.setup_failed = 1;
    if (is_hard_disk_destination(in) && !copy_file(in, "QUAVOX.COM", in.state.dest_dir)) in.setup_failed = 1;
}
