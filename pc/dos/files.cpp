// File handles: create, open, read, write, seek, close, and the services
// that change or read a directory entry (delete, rename, attributes).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/dos/state.h"
#include "pc/machine.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// Carries out the handle calls and the calls on directory entries, turning DOS paths, modes and
// error codes into calls on a drive's storage. Path calls resolve the name first, check its kind
// and rights, and only then touch the storage. Handle calls find the open file in the state's
// files map through begin_file_call. Two things are kept in step along the way: cached listings
// are forgotten when names may have changed, and a drive's free_left follows the growth and
// shrinking of its files. Failures go through the failed helpers with a DOS error code.
int free_handle(const Dos::State& s) {
    for (int h = k_first_file_handle; h < k_handle_limit; ++h)
        if (!s.files.count(h)) return h;
    return -1;
}

// The drive number must be a valid index of a drive that has a storage; nothing is checked here.
DriveStorage& storage_of(Dos::State& s, int drive) { return *s.drives[size_t(drive)].storage; }

bool writable(Dos::State& s, const Resolved& r) { return storage_of(s, r.drive).info(r.host).writable; }

void give_back_space(Drive& d, int64_t bytes) {
    // A negative free_left means the drive has no set limit, so it must not be added to: that
    // could turn "no limit" into a small real one.
    if (d.free_left >= 0 && bytes > 0) d.free_left += bytes;
}

// The open file behind a handle, looked up again after the call has begun:
// a Ctrl-C handler that ran there may have closed it.
std::map<int, OpenFile>::iterator begin_file_call(Dos::State& s, int handle) {
    auto it = s.files.find(handle);
    if (it == s.files.end()) return it;
    drive_call(s, it->second.drive);
    // The iterator found before drive_call may be dead by now, so only this second lookup is
    // handed on. Callers compare it with end() before use.
    return s.files.find(handle);
}

// The DOS names from the drive's root to a host entry inside it.
bool dos_parts_of(const Drive& drive, const fs::path& entry, std::vector<std::string>& parts) {
    const DriveStorage& storage = *drive.storage;
    fs::path folder = storage.root();
    parts.clear();
    // Walks down one host name at a time, looking each up in the listing of the folder reached so
    // far, because a DOS alias has meaning only within its own folder.
    for (const fs::path& host_name : entry.lexically_relative(folder)) {
        const FolderName* found = nullptr;
        // Lives until the end of this round, so that found stays good until its DOS name has been
        // copied.
        std::vector<FolderName> scratch;
        for (const FolderName& n : drive.listings.names(storage, folder, scratch))
            if (n.host == host_name.string()) found = &n;
        // A name the listing does not show has no DOS name, so the whole path fails; parts then
        // holds only the folders before it.
        if (!found) return false;
        parts.push_back(found->dos);
        folder /= host_name;
    }
    return true;
}

}  // namespace

// Builds the attribute byte from the entry and its host name. A file ".profile" that cannot be
// written gets archive, read-only and hidden together; an empty name simply skips the hidden test.
uint8_t entry_attributes(const EntryInfo& e, const std::string& host_name) {
    uint8_t attrib = uint8_t(e.kind == HostKind::folder ? machine::k_attr_directory : machine::k_attr_archive);
    if (!e.writable) attrib |= machine::k_attr_read_only;
    if (!host_name.empty() && host_name[0] == '.') attrib |= machine::k_attr_hidden;
    return attrib;
}

void Dos::close_all_files() {
    // Dropping the map entries destroys the StoredFile objects they own, which ends this state's
    // hold on the files.
    state_->files.clear();
    state_->searches.clear();  // DOS forgets a program's searches with it
}

}  // namespace pc

namespace machine {

using namespace pc;

// Makes a file or empties an existing one. All refusals come before the open, because opening with
// create already destroys the old contents.
int dos_create(Machine& m, const char* path, int attrib) {
    Dos::State& s = dos_state(m);
    Resolved r;
    if (int e = resolve_call_path(s, path, true, r)) return handle_failed(s, e);
    if (r.kind == HostKind::folder || r.kind == HostKind::special || r.kind == HostKind::too_large)
        return handle_failed(s, machine::k_err_access_denied);
    if (r.kind == HostKind::missing && !is_valid_new_name(r.dos_parts.back())) return handle_failed(s, machine::k_err_path_not_found);
    DriveStorage& storage = storage_of(s, r.drive);
    // Taken before the open, since afterwards the old size, needed for the free space, is gone.
    EntryInfo old = storage.info(r.host);
    if (r.kind == HostKind::file && !old.writable) return handle_failed(s, machine::k_err_access_denied);
    // Asked for early so that a full handle table fails the call without emptying the file.
    int handle = free_handle(s);
    if (handle < 0) return handle_failed(s, machine::k_err_too_many_files);
    bool disk_full = false;
    std::unique_ptr<StoredFile> file = storage.open(r.host, OpenHow::create, disk_full);
    // Done before the result is looked at, so that listings are read afresh even when the open
    // fails. An existing file keeps its name, so its listing stays good.
    if (r.kind == HostKind::missing) forget_listings(s);
    if (!file) return handle_failed(s, disk_full ? machine::k_err_disk_full : machine::k_err_access_denied);
    // The emptied file's bytes become free again, and only once the open has worked. A new file
    // gives back nothing.
    give_back_space(s.drives[size_t(r.drive)], r.kind == HostKind::file ? old.size : 0);
    // Of the attributes asked for, only read-only is acted on. The handle is stored as read and
    // write all the same, so the program can still fill the new file.
    if (attrib & machine::k_attr_read_only) file->make_read_only();
    s.files[handle] = OpenFile{std::move(file), r.drive, machine::k_open_read_write};
    return handle;
}

int dos_open(Machine& m, const char* path, int mode) {
    Dos::State& s = dos_state(m);
    // Only the low three bits choose the access; the higher ones are dropped, so 0x42 is handled
    // as 2.
    int access = mode & 7;
    if (access > machine::k_open_read_write) return handle_failed(s, k_err_invalid_access);
    bool write = access != machine::k_open_read;
    Resolved r;
    if (int e = resolve_call_path(s, path, write, r)) return handle_failed(s, e);
    // A file too large for DOS is reported as not found, in line with its being left out of
    // listings.
    if (r.kind == HostKind::missing || r.kind == HostKind::too_large) return handle_failed(s, machine::k_err_file_not_found);
    if (r.kind != HostKind::file) return handle_failed(s, machine::k_err_access_denied);
    // A read-only file still opens for reading; only access that includes writing is refused.
    if (write && !writable(s, r)) return handle_failed(s, machine::k_err_access_denied);
    int handle = free_handle(s);
    if (handle < 0) return handle_failed(s, machine::k_err_too_many_files);
    OpenHow how = access == machine::k_open_read ? OpenHow::read : access == machine::k_open_write ? OpenHow::write : OpenHow::read_write;
    bool disk_full = false;
    std::unique_ptr<StoredFile> file = storage_of(s, r.drive).open(r.host, how, disk_full);
    if (!file) return handle_failed(s, machine::k_err_access_denied);
    s.files[handle] = OpenFile{std::move(file), r.drive, access};
    return handle;
}

// Erasing the entry destroys the open file and frees the number for free_handle. A second close of
// the same handle finds nothing and fails as invalid.
int dos_close(Machine& m, int handle) {
    Dos::State& s = dos_state(m);
    auto it = begin_file_call(s, handle);
    if (it == s.files.end()) return failed(s, machine::k_err_invalid_handle);
    s.files.erase(it);
    return 1;
}

long dos_read(Machine& m, int handle, void* buffer, long bytes) {
    Dos::State& s = dos_state(m);
    auto it = begin_file_call(s, handle);
    if (it == s.files.end()) return long_failed(s, machine::k_err_invalid_handle);
    // Checked against the stored mode before the byte count, so even a read of nothing fails on a
    // write-only handle.
    if (it->second.mode == machine::k_open_write) return long_failed(s, machine::k_err_access_denied);
    if (bytes <= 0) return 0;
    long total = it->second.file->read(buffer, bytes);
    // A 0 from the storage is passed on as the end of the file; only a negative count becomes an
    // error.
    return total < 0 ? long_failed(s, machine::k_err_access_denied) : total;
}

// Writes at the file's position and keeps the drive's free-space limit. A short count is not a
// failure return: the caller gets the bytes written, with disk full left in last_error.
long dos_write(Machine& m, int handle, const void* buffer, long bytes) {
    Dos::State& s = dos_state(m);
    const auto* in = static_cast<const char*>(buffer);
    // Comes before the lookup, so these two numbers reach the console whatever the files map
    // holds.
    if (handle == 1 || handle == 2) {  // standard output and error: the console
        for (long i = 0; i < bytes; ++i) m.console().write_char(in[i]);
        return bytes;
    }
    auto it = begin_file_call(s, handle);
    if (it == s.files.end()) return long_failed(s, machine::k_err_invalid_handle);
    if (it->second.mode == machine::k_open_read) return long_failed(s, machine::k_err_access_denied);
    StoredFile& file = *it->second.file;
    Drive& d = s.drives[size_t(it->second.drive)];
    // Position and size matter only to a drive with a free-space limit and to
    // a write of nothing; a copy's every write would pay two calls for them.
    int64_t pos = 0;
    int64_t size = 0;
    if (d.free_left >= 0 || bytes <= 0) {
        // A seek by 0 from the current place only asks for the position and does not move it.
        pos = file.seek(0, SEEK_CUR);
        size = file.size();
        if (pos < 0 || size < 0) return long_failed(s, machine::k_err_access_denied);
    }

    if (bytes <= 0) {
        // A write of nothing sets the file's end at the position, as DOS does.
        int64_t limit = d.free_left >= 0 ? size + d.free_left : INT64_MAX;
        if (pos > limit) return long_failed(s, machine::k_err_disk_full);
        if (!file.truncate(pos)) return long_failed(s, machine::k_err_access_denied);
        // Works both ways: cutting a file of 100 at 40 subtracts -60 and so frees 60 bytes, while
        // a cut past the end uses space up.
        if (d.free_left >= 0) d.free_left -= int64_t(pos) - size;
        return 0;
    }
    long allowed = bytes;
    // Counts only what lies past the old end, gap included. Size 100, 50 free, position 120 and
    // 100 bytes to write allow 30; a position past 150 allows 0.
    if (d.free_left >= 0) allowed = long(std::clamp<int64_t>(size + d.free_left - pos, 0, bytes));
    // A storage error of -1 is counted as nothing written, which keeps the sum for free_left
    // right.
    long total = allowed > 0 ? std::max(0L, file.write(in, allowed)) : 0;
    // Overwriting inside the file costs nothing: position 0 and 80 bytes in a file of 100 give
    // -20, raised to 0. In the case above, 120 + 30 - 100 takes all 50.
    if (d.free_left >= 0) d.free_left -= std::max<int64_t>(0, int64_t(pos) + total - size);
    if (total < bytes) s.last_error = machine::k_err_disk_full;
    return total;
}

long dos_seek(Machine& m, int handle, long offset, int origin) {
    Dos::State& s = dos_state(m);
    auto it = begin_file_call(s, handle);
    if (it == s.files.end()) return long_failed(s, machine::k_err_invalid_handle);
    int whence = origin == machine::k_seek_set ? SEEK_SET : origin == machine::k_seek_cur ? SEEK_CUR : origin == machine::k_seek_end ? SEEK_END : -1;
    // An unknown origin is refused here and never reaches the storage.
    if (whence < 0) return long_failed(s, machine::k_err_invalid_function);
    int64_t pos = it->second.file->seek(int64_t(offset), whence);
    if (pos < 0) return long_failed(s, machine::k_err_invalid_function);
    return long(pos);
}

int dos_delete_file(Machine& m, const char* path) {
    Dos::State& s = dos_state(m);
    Resolved r;
    if (int e = resolve_call_path(s, path, true, r)) return failed(s, e);
    if (r.kind == HostKind::missing || r.kind == HostKind::too_large) return failed(s, machine::k_err_file_not_found);
    DriveStorage& storage = storage_of(s, r.drive);
    // Read before the removal, because the size is needed afterwards to give the space back.
    EntryInfo e = storage.info(r.host);
    if (r.kind != HostKind::file || !e.writable) return failed(s, machine::k_err_access_denied);
    bool removed = storage.remove_file(r.host);
    // Forgotten whether or not the removal worked, so the next look shows what the storage really
    // holds.
    forget_listings(s);
    if (!removed) return failed(s, machine::k_err_access_denied);
    give_back_space(s.drives[size_t(r.drive)], e.size);
    return 1;
}

// Renames or moves a file or folder within one drive. Free space is left alone, since no bytes are
// added or freed.
int dos_rename_file(Machine& m, const char* from, const char* to) {
    Dos::State& s = dos_state(m);
    std::string f = from ? from : "";
    std::string t = to ? to : "";
    int drive = path_drive(s, f);
    // Compared before the disk check, so that one check covers both paths.
    if (path_drive(s, t) != drive) return failed(s, k_err_not_same_device);
    if (int e = check_disk(s, drive, true)) return failed(s, e);
    Resolved rf, rt;
    if (int e = resolve_path(s, f, rf)) return failed(s, e);
    if (rf.kind == HostKind::missing || rf.kind == HostKind::too_large) return failed(s, machine::k_err_file_not_found);
    // Empty parts mean the drive's root, which cannot be renamed.
    if (rf.kind == HostKind::special || rf.dos_parts.empty()) return failed(s, machine::k_err_access_denied);
    if (int e = resolve_path(s, t, rt)) return failed(s, e);
    // An existing target is never replaced, whatever its kind.
    if (rt.kind != HostKind::missing) return failed(s, machine::k_err_access_denied);
    if (!is_valid_new_name(rt.dos_parts.back())) return failed(s, machine::k_err_path_not_found);
    bool renamed = storage_of(s, rf.drive).rename(rf.host, rt.host);
    forget_listings(s);
    if (!renamed) return failed(s, machine::k_err_access_denied);
    return 1;
}

int dos_get_attributes(Machine& m, const char* path, int& attrib) {
    Dos::State& s = dos_state(m);
    Resolved r;
    if (int e = resolve_call_path(s, path, false, r)) return failed(s, e);
    if (r.kind == HostKind::missing || r.kind == HostKind::special || r.kind == HostKind::too_large)
        return failed(s, machine::k_err_file_not_found);
    if (r.dos_parts.empty()) return failed(s, machine::k_err_path_not_found);
    EntryInfo e = storage_of(s, r.drive).info(r.host);
    // The entry is asked for anew after resolving, so it may have gone in between; attrib is then
    // left untouched.
    if (e.kind == HostKind::missing) return failed(s, machine::k_err_file_not_found);
    attrib = entry_attributes(e, r.host.filename().string());
    return 1;
}

// Writes the full DOS path of an entry, following a file that is a link to its target's own names.
// On failure out is not written.
int dos_true_name(Machine& m, const char* path, char* out, size_t out_bytes) {
    Dos::State& s = dos_state(m);
    std::string p = path ? path : "";
    Resolved r;
    if (int e = resolve_path(s, p, r)) return failed(s, e);
    std::vector<std::string> parts = r.dos_parts;
    const DriveStorage& storage = storage_of(s, r.drive);
    if (r.kind == HostKind::file) {
        // resolve_path has made sure that a link stays inside the drive.
        fs::path target = storage.link_target(r.host);
        if (!target.empty() && !dos_parts_of(s.drives[size_t(r.drive)], target, parts))
            return failed(s, machine::k_err_path_not_found);
    }
    // The drive number counts from 0 for A, so 2 gives "C:\" before the folder text.
    std::string text = std::string(1, char('A' + r.drive)) + ":\\" + dos_dir_text(parts);
    // The one more is for the closing zero byte: a text of 13 characters needs 14 bytes in out.
    // Too long a name fails whole and is never cut.
    if (text.size() + 1 > out_bytes || text.size() > k_true_name_max) return failed(s, machine::k_err_path_not_found);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

}  // namespace machine
