// A start-up file is never left half written, nor changed by a run that
// fails: the new content goes into a temporary file beside the old one, and
// only once the whole run has succeeded does it take the old file's name.
// Until then, and after any failure, the old file is there as it was; a run
// cut short between the renames leaves it beside its name, and the next run
// puts it back before anything else.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

// path with its extension replaced: "C:\CONFIG.SYS" gives "C:\CONFIG.QV$".
void beside(const char* path, const char* extension, char* out) {
    std::strcpy(out, path);
    char* name = std::strrchr(out, '\\');
    name = name ? name + 1 : out;
    char* dot = std::strchr(name, '.');
    if (dot) *dot = 0;
    std::strcat(out, extension);
}

// Far text goes out through a near window of this size.
constexpr long k_far_window_bytes = 512;

int write_near(Install& in, const char* bytes, long size) {
    return size <= 0 || machine::fwrite(in.machine, bytes, 1, size_t(size), in.staged.writing) == size_t(size);
}

int write_piece(Install& in, const FilePiece& piece) {
    if (piece.bytes) return write_near(in, piece.bytes, piece.size);
    char window[k_far_window_bytes];
    for (long done = 0; done < piece.size;) {
        long n = piece.size - done < k_far_window_bytes ? piece.size - done : k_far_window_bytes;
        machine::far_read_block(in.machine, far_text_at(*piece.far, piece.far_start + done), window, uint16_t(n));
        if (!write_near(in, window, n)) return 0;
        done += n;
    }
    return 1;
}

// The stream is kept in the staged record while it is written, so that a
// Ctrl-C meanwhile closes it before the file goes.
int write_pieces(Install& in, const char* path, int text_mode, const FilePiece* pieces, int count) {
    StagedFile& s = in.staged;
    s.writing = machine::fopen(in.machine, path, text_mode ? "wt" : "wb");
    if (!s.writing) return k_replace_cannot_open;
    int whole = 1;
    for (int i = 0; i < count && whole; ++i) whole = write_piece(in, pieces[i]);
    machine::Stream* out = s.writing;
    s.writing = nullptr;
    // fclose fails too when an earlier write fell short.
    if (machine::fclose(in.machine, out) != 0) whole = 0;
    return whole ? k_replace_done : k_replace_cannot_write;
}

// Puts the complete temporary file in the place of the old one. DOS will not
// rename onto an existing name, so the old file steps aside first and comes
// back if the new one cannot take its place.
int take_old_name(Install& in, const char* path, const char* temp, const char* old) {
    // Left beside a whole file by a run cut short after the renames: a copy
    // of nothing the user still needs.
    machine::dos_delete_file(in.machine, old);
    if (!machine::dos_rename_file(in.machine, path, old)) return 0;
    if (!machine::dos_rename_file(in.machine, temp, path)) {
        machine::dos_rename_file(in.machine, old, path);
        return 0;
    }
    machine::dos_delete_file(in.machine, old);
    return 1;
}

// A Ctrl-C among the calls that put the new file in place: before its
// rename the old file goes back to its name (1: it is left as it was);
// after it the new file is in place and only the old one's copy goes (0).
int undo_placing(Install& in) {
    StagedFile& s = in.staged;
    s.placing = 0;
    char old[k_install_path_bytes];
    beside(s.target, ".QV~", old);
    int attrib = 0;
    if (!machine::dos_get_attributes(in.machine, s.target, attrib)) {
        machine::dos_rename_file(in.machine, old, s.target);
        return 1;
    }
    if (machine::dos_get_attributes(in.machine, s.temp, attrib)) return 1;
    machine::dos_delete_file(in.machine, old);
    return 0;
}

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

    if (!put_back_set_aside_file(in, path)) return k_replace_cannot_open;
    int attrib = 0;
    bool exists = machine::dos_get_attributes(in.machine, target, attrib);
    // A name DOS cannot reach (a link leading out of the drive) is not a new file.
    if (!exists && machine::dos_last_error(in.machine) != machine::k_err_file_not_found) return k_replace_cannot_open;
    // What could not be opened for writing in place is not replaced either.
    if (exists && (attrib & (machine::k_attr_read_only | machine::k_attr_directory))) return k_replace_cannot_open;

    // Staged from the first byte: a Ctrl-C while it is written takes it away too.
    std::strcpy(s.path, path);
    std::strcpy(s.target, target);
    beside(target, ".QV$", s.temp);
    s.existed = exists;
    s.active = 1;
    guard_break(in);
    int result = write_pieces(in, s.temp, text_mode, pieces, count);
    if (result != k_replace_done) {
        if (result == k_replace_cannot_write) machine::dos_delete_file(in.machine, s.temp);
        s.active = 0;
        guard_break(in);
    }
    return result;
}

int place_staged_file(Install& in) {
    StagedFile& s = in.staged;
    if (!s.active) return 1;
    char old[k_install_path_bytes];
    beside(s.target, ".QV~", old);
    s.placing = 1;
    int attrib = 0;
    bool placed = machine::dos_get_attributes(in.machine, s.target, attrib) ? take_old_name(in, s.target, s.temp, old)
                                                       : machine::dos_rename_file(in.machine, s.temp, s.target);
    if (!placed) machine::dos_delete_file(in.machine, s.temp);
    s.placing = 0;
    s.active = 0;
    guard_break(in);
    return placed;
}

void drop_staged_file(Install& in) {
    StagedFile& s = in.staged;
    if (!s.active) return;
    s.active = 0;
    if (s.writing) {
        machine::Stream* out = s.writing;
        s.writing = nullptr;
        machine::fclose(in.machine, out);
    }
    if (s.placing && !undo_placing(in)) {
        guard_break(in);
        return;
    }
    machine::dos_delete_file(in.machine, s.temp);
    guard_break(in);
    if (s.existed) machine::console_print(in.machine, "\n File %s was left as it was\n", s.path);
}

int put_back_set_aside_file(Install& in, const char* path) {
    char target[k_install_path_bytes];
    if (!machine::dos_true_name(in.machine, path, target, sizeof target) || std::strlen(target) + 4 >= sizeof target)
        return 1;  // a name DOS cannot reach has nothing beside it either
    int attrib = 0;
    if (machine::dos_get_attributes(in.machine, target, attrib)) return 1;
    char aside[k_install_path_bytes];
    beside(target, ".QV~", aside);
    if (!machine::dos_get_attributes(in.machine, aside, attrib)) return 1;
    if (!machine::dos_rename_file(in.machine, aside, target)) return 0;
    // The new content of the run that was cut short: it never took its place.
    char temp[k_install_path_bytes];
    beside(target, ".QV$", temp);
    machine::dos_delete_file(in.machine, temp);
    machine::console_print(in.machine, "\n File %s was put back from %s\n", path, aside);
    return 1;
}

// A C: with no disk in it is not asked about here: the run may never need it.
void put_back_set_aside_startup_files(Install& in) {
    QuietDiskErrors q = quiet_disk_errors(in);
    put_back_set_aside_file(in, "C:\\CONFIG.SYS");
    if (!in.drive_error) put_back_set_aside_file(in, "C:\\AUTOEXEC.BAT");
    end_quiet_disk_errors(in, q);
}

}  // namespace install
