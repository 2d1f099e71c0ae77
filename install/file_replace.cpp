// A start-up file is never left half written: the new content goes into a
// temporary file beside the old one, and only once all of it is on the disk
// does it take the old file's name. Until then, and after any failure, the
// old file is there as it was.
#include <cstring>

#include "install/install.h"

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

}  // namespace

int replace_file(Install& in, const char* path, int text_mode, const FilePiece* pieces, int count) {
    pc::Dos& dos = in.machine.dos;
    if (std::strlen(path) + 4 >= size_t(k_path_bytes)) return k_replace_cannot_open;
    char temp[k_path_bytes];
    char old[k_path_bytes];
    beside(path, ".QV$", temp);
    beside(path, ".QV~", old);

    int attrib = 0;
    bool exists = dos.get_attributes(path, attrib);
    // What could not be opened for writing in place is not replaced either.
    if (exists && (attrib & (pc::k_attr_read_only | pc::k_attr_directory))) return k_replace_cannot_open;

    int result = write_pieces(in, temp, text_mode, pieces, count);
    if (result == k_replace_cannot_open) return result;
    if (result == k_replace_done) {
        bool placed = exists ? take_old_name(dos, path, temp, old) : dos.rename_file(temp, path);
        if (placed) return k_replace_done;
        result = k_replace_cannot_write;
    }
    dos.delete_file(temp);
    return result;
}
