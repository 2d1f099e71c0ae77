// A start-up file is never left half written, nor changed by a run that
// fails: the new content goes into a temporary file beside the old one, and
// only once the whole run has succeeded does it take the old file's name.
// Until then, and after any failure, the old file is there as it was.
#include <cstring>

#include "install/install.h"

namespace {

constexpr int k_ctrl_c = 0x23;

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
    pc::Stdio& io = in.machine.stdio;
    pc::Stream* out = io.fopen(path, text_mode ? "wt" : "wb");
    if (!out) return k_replace_cannot_open;
    int whole = 1;
    for (int i = 0; i < count && whole; ++i) {
        if (pieces[i].size > 0 && io.fwrite(pieces[i].bytes, 1, size_t(pieces[i].size), out) != size_t(pieces[i].size))
            whole = 0;
    }
    // fclose fails too when an earlier write fell short.
    if (io.fclose(out) != 0) whole = 0;
    return whole ? k_replace_done : k_replace_cannot_write;
}

// Puts the complete temporary file in the place of the old one. DOS will not
// rename onto an existing name, so the old file steps aside first and comes
// back if the new one cannot take its place.
int take_old_name(pc::Dos& dos, const char* path, const char* temp, const char* old) {
    dos.delete_file(old);  // left by an installation that was cut short
    if (!dos.rename_file(path, old)) return 0;
    if (!dos.rename_file(temp, path)) {
        dos.rename_file(old, path);
        return 0;
    }
    dos.delete_file(old);
    return 1;
}

void swap_break_vector(Install& in, pc::FarPtr handler) {
    in.machine.interrupts.disable();
    in.machine.interrupts.set_vector(k_ctrl_c, handler);
    in.machine.interrupts.enable();
}

// Ctrl-C ends the installer as it always has, but the staged file goes first.
void hook_break(Install& in) {
    StagedFile& s = in.staged;
    s.saved_break = in.machine.interrupts.get_vector(k_ctrl_c);
    s.break_handler = in.machine.interrupts.add_handler([&in](pc::Regs& regs) {
        pc::FarPtr chained = in.staged.saved_break;
        drop_staged_file(in);
        in.machine.interrupts.call(chained, regs);
    });
    swap_break_vector(in, s.break_handler);
}

void unhook_break(Install& in) { swap_break_vector(in, in.staged.saved_break); }

}  // namespace

int stage_file(Install& in, const char* path, int text_mode, const FilePiece* pieces, int count) {
    pc::Dos& dos = in.machine.dos;
    StagedFile& s = in.staged;
    if (s.active) return k_replace_cannot_open;  // one set-up file per run
    if (std::strlen(path) + 4 >= size_t(k_path_bytes)) return k_replace_cannot_open;
    // A name that is a link stands for its target: that file is replaced and
    // the link keeps pointing at it.
    char target[k_path_bytes];
    if (!dos.true_name(path, target, sizeof target) || std::strlen(target) + 4 >= size_t(k_path_bytes))
        return k_replace_cannot_open;

    int attrib = 0;
    bool exists = dos.get_attributes(target, attrib);
    // A name DOS cannot reach (a link leading out of the drive) is not a new file.
    if (!exists && dos.last_error() != pc::k_err_file_not_found) return k_replace_cannot_open;
    // What could not be opened for writing in place is not replaced either.
    if (exists && (attrib & (pc::k_attr_read_only | pc::k_attr_directory))) return k_replace_cannot_open;

    char temp[k_path_bytes];
    beside(target, ".QV$", temp);
    int result = write_pieces(in, temp, text_mode, pieces, count);
    if (result == k_replace_cannot_open) return result;
    if (result != k_replace_done) {
        dos.delete_file(temp);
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
    pc::Dos& dos = in.machine.dos;
    char old[k_path_bytes];
    beside(s.target, ".QV~", old);
    int attrib = 0;
    bool placed = dos.get_attributes(s.target, attrib) ? take_old_name(dos, s.target, s.temp, old)
                                                       : dos.rename_file(s.temp, s.target);
    if (!placed) dos.delete_file(s.temp);
    s.active = 0;
    unhook_break(in);
    in.machine.interrupts.remove_handler(s.break_handler);
    return placed;
}

void drop_staged_file(Install& in) {
    StagedFile& s = in.staged;
    if (!s.active) return;
    in.machine.dos.delete_file(s.temp);
    s.active = 0;
    // The handler may be the one running: it stays until the program ends.
    unhook_break(in);
    in.machine.console.print("\n File %s was left as it was\n", s.path);
}
