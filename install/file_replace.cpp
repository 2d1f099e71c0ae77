// A start-up file is never left half written, nor changed by a run that
// fails: the new content goes into a temporary file beside the old one, and
// only once the whole run has succeeded does it take the old file's name.
// Until then, and after any failure, the old file is there as it was.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

constexpr int k_ctrl_c_vector = 0x23;

// path with its extension replaced: "C:\CONFIG.SYS" gives "C:\CONFIG.QV$".
void beside(const char* path, const char* extension, char* out) {
    std::strcpy(out, path);
    char* name = std::strrchr(out, '\\');
    name = name ? name + 1 : out;
    char* dot = std::strchr(name, '.');
    if (dot) *dot = 0;
    std::strcat(out, extension);
}

int write_pieces(Install& in, const char* path, int text_mode, const FilePiece* pieces, int count) {
    machine::Stream* out = machine::fopen(in.machine, path, text_mode ? "wt" : "wb");
    if (!out) return k_replace_cannot_open;
    int whole = 1;
    for (int i = 0; i < count && whole; ++i) {
        if (pieces[i].size > 0 && machine::fwrite(in.machine, pieces[i].bytes, 1, size_t(pieces[i].size), out) != size_t(pieces[i].size))
            whole = 0;
    }
    // fclose fails too when an earlier write fell short.
    if (machine::fclose(in.machine, out) != 0) whole = 0;
    return whole ? k_replace_done : k_replace_cannot_write;
}

// Puts the complete temporary file in the place of the old one. DOS will not
// rename onto an existing name, so the old file steps aside first and comes
// back if the new one cannot take its place.
int take_old_name(Install& in, const char* path, const char* temp, const char* old) {
    machine::dos_delete_file(in.machine, old);  // left by an installation that was cut short
    if (!machine::dos_rename_file(in.machine, path, old)) return 0;
    if (!machine::dos_rename_file(in.machine, temp, path)) {
        machine::dos_rename_file(in.machine, old, path);
        return 0;
    }
    machine::dos_delete_file(in.machine, old);
    return 1;
}

void swap_break_vector(Install& in, machine::FarPtr handler) {
    machine::disable_interrupts(in.machine);
    machine::set_vector(in.machine, k_ctrl_c_vector, handler);
    machine::enable_interrupts(in.machine);
}

// Ctrl-C ends the installer as it always has, but the staged file goes first.
void on_break(void* context, machine::Regs& regs) {
    Install& in = *static_cast<Install*>(context);
    machine::FarPtr chained = in.staged.saved_break;
    drop_staged_file(in);
    machine::call_handler(in.machine, chained, regs);
}

void hook_break(Install& in) {
    StagedFile& s = in.staged;
    s.saved_break = machine::get_vector(in.machine, k_ctrl_c_vector);
    s.break_handler = machine::add_handler(in.machine, on_break, &in);
    swap_break_vector(in, s.break_handler);
}

void unhook_break(Install& in) { swap_break_vector(in, in.staged.saved_break); }

}  // namespace

int stage_file(Install& in, const char* path, int text_mode, const FilePiece* pieces, int count) {
    StagedFile& s = in.staged;
    if (s.active) return k_replace_cannot_open;  // one set-up file per run
    if (std::strlen(path) + 4 >= size_t(k_install_path_bytes)) return k_replace_cannot_open;
    // A name that is a link stands for its target: that file is replaced and
    // the link keeps pointing at it.
    char target[k_install_path_bytes];
    if (!machine::dos_true_name(in.machine, path, target, sizeof target) || std::strlen(target) + 4 >= size_t(k_install_path_bytes))
        return k_replace_cannot_open;

    int attrib = 0;
    bool exists = machine::dos_get_attributes(in.machine, target, attrib);
    // A name DOS cannot reach (a link leading out of the drive) is not a new file.
    if (!exists && machine::dos_last_error(in.machine) != machine::k_err_file_not_found) return k_replace_cannot_open;
    // What could not be opened for writing in place is not replaced either.
    if (exists && (attrib & (machine::k_attr_read_only | machine::k_attr_directory))) return k_replace_cannot_open;

    char temp[k_install_path_bytes];
    beside(target, ".QV$", temp);
    int result = write_pieces(in, temp, text_mode, pieces, count);
    if (result == k_replace_cannot_open) return result;
    if (result != k_replace_done) {
        machine::dos_delete_file(in.machine, temp);
        return result;
    }
    std::strcpy(s.path, path);
    std::strcpy(s.target, target);
    std::strcpy(s.temp, temp);
    s.active = 1;
    hook_break(in);
    return k_replace_done;
}

int place_staged_file(Install& in) {
    StagedFile& s = in.staged;
    if (!s.active) return 1;
    char old[k_install_path_bytes];
    beside(s.target, ".QV~", old);
    int attrib = 0;
    bool placed = machine::dos_get_attributes(in.machine, s.target, attrib) ? take_old_name(in, s.target, s.temp, old)
                                                       : machine::dos_rename_file(in.machine, s.temp, s.target);
    if (!placed) machine::dos_delete_file(in.machine, s.temp);
    s.active = 0;
    unhook_break(in);
    machine::remove_handler(in.machine, s.break_handler);
    return placed;
}

void drop_staged_file(Install& in) {
    StagedFile& s = in.staged;
    if (!s.active) return;
    machine::dos_delete_file(in.machine, s.temp);
    s.active = 0;
    // The handler may be the one running: it stays until the program ends.
    unhook_break(in);
    machine::console_print(in.machine, "\n File %s was left as it was\n", s.path);
}

}  // namespace install
