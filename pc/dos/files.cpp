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

int free_handle(const Dos::State& s) {
    for (int h = k_first_file_handle; h < k_handle_limit; ++h)
        if (!s.files.count(h)) return h;
    return -1;
}

DriveStorage& storage_of(Dos::State& s, int drive) { return *s.drives[size_t(drive)].storage; }

bool writable(Dos::State& s, const Resolved& r) { return storage_of(s, r.drive).info(r.host).writable; }

void give_back_space(Drive& d, int64_t bytes) {
    if (d.free_left >= 0 && bytes > 0) d.free_left += bytes;
}

// The open file behind a handle, looked up again after the call has begun:
// a Ctrl-C handler that ran there may have closed it.
std::map<int, OpenFile>::iterator begin_file_call(Dos::State& s, int handle) {
    auto it = s.files.find(handle);
    if (it == s.files.end()) return it;
    drive_call(s, it->second.drive);
    return s.files.find(handle);
}

}  // namespace

uint8_t entry_attributes(const EntryInfo& e, const std::string& host_name) {
    uint8_t attrib = uint8_t(e.kind == HostKind::folder ? machine::k_attr_directory : machine::k_attr_archive);
    if (!e.writable) attrib |= machine::k_attr_read_only;
    if (!host_name.empty() && host_name[0] == '.') attrib |= machine::k_attr_hidden;
    return attrib;
}

int Dos::create(const char* path, int attrib) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, true)) return handle_failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return handle_failed(e);
    if (r.kind == HostKind::folder || r.kind == HostKind::special || r.kind == HostKind::too_large)
        return handle_failed(machine::k_err_access_denied);
    if (r.kind == HostKind::missing && !is_valid_new_name(r.dos_parts.back())) return handle_failed(machine::k_err_path_not_found);
    DriveStorage& storage = storage_of(*state_, r.drive);
    EntryInfo old = storage.info(r.host);
    if (r.kind == HostKind::file && !old.writable) return handle_failed(machine::k_err_access_denied);
    int handle = free_handle(*state_);
    if (handle < 0) return handle_failed(machine::k_err_too_many_files);
    bool disk_full = false;
    std::unique_ptr<StoredFile> file = storage.open(r.host, OpenHow::create, disk_full);
    if (r.kind == HostKind::missing) forget_listings(*state_);
    if (!file) return handle_failed(disk_full ? machine::k_err_disk_full : machine::k_err_access_denied);
    give_back_space(state_->drives[size_t(r.drive)], r.kind == HostKind::file ? old.size : 0);
    if (attrib & machine::k_attr_read_only) file->make_read_only();
    state_->files[handle] = OpenFile{std::move(file), r.drive, machine::k_open_read_write};
    return handle;
}

int Dos::open(const char* path, int mode) {
    std::string p = path ? path : "";
    int access = mode & 7;
    if (access > machine::k_open_read_write) return handle_failed(k_err_invalid_access);
    bool write = access != machine::k_open_read;
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, write)) return handle_failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return handle_failed(e);
    if (r.kind == HostKind::missing || r.kind == HostKind::too_large) return handle_failed(machine::k_err_file_not_found);
    if (r.kind != HostKind::file) return handle_failed(machine::k_err_access_denied);
    if (write && !writable(*state_, r)) return handle_failed(machine::k_err_access_denied);
    int handle = free_handle(*state_);
    if (handle < 0) return handle_failed(machine::k_err_too_many_files);
    OpenHow how = access == machine::k_open_read ? OpenHow::read : access == machine::k_open_write ? OpenHow::write : OpenHow::read_write;
    bool disk_full = false;
    std::unique_ptr<StoredFile> file = storage_of(*state_, r.drive).open(r.host, how, disk_full);
    if (!file) return handle_failed(machine::k_err_access_denied);
    state_->files[handle] = OpenFile{std::move(file), r.drive, access};
    return handle;
}

int Dos::close(int handle) {
    auto it = begin_file_call(*state_, handle);
    if (it == state_->files.end()) return failed(machine::k_err_invalid_handle);
    state_->files.erase(it);
    return 1;
}

long Dos::read(int handle, void* buffer, long bytes) {
    auto it = begin_file_call(*state_, handle);
    if (it == state_->files.end()) return long_failed(machine::k_err_invalid_handle);
    if (it->second.mode == machine::k_open_write) return long_failed(machine::k_err_access_denied);
    if (bytes <= 0) return 0;
    long total = it->second.file->read(buffer, bytes);
    return total < 0 ? long_failed(machine::k_err_access_denied) : total;
}

long Dos::write(int handle, const void* buffer, long bytes) {
    const auto* in = static_cast<const char*>(buffer);
    if (handle == 1 || handle == 2) {  // standard output and error: the console
        for (long i = 0; i < bytes; ++i) machine_.console().write_char(in[i]);
        return bytes;
    }
    auto it = begin_file_call(*state_, handle);
    if (it == state_->files.end()) return long_failed(machine::k_err_invalid_handle);
    if (it->second.mode == machine::k_open_read) return long_failed(machine::k_err_access_denied);
    StoredFile& file = *it->second.file;
    Drive& d = state_->drives[size_t(it->second.drive)];
    // Position and size matter only to a drive with a free-space limit and to
    // a write of nothing; a copy's every write would pay two calls for them.
    int64_t pos = 0;
    int64_t size = 0;
    if (d.free_left >= 0 || bytes <= 0) {
        pos = file.seek(0, SEEK_CUR);
        size = file.size();
        if (pos < 0 || size < 0) return long_failed(machine::k_err_access_denied);
    }

    if (bytes <= 0) {
        // A write of nothing sets the file's end at the position, as DOS does.
        int64_t limit = d.free_left >= 0 ? size + d.free_left : INT64_MAX;
        if (pos > limit) return long_failed(machine::k_err_disk_full);
        if (!file.truncate(pos)) return long_failed(machine::k_err_access_denied);
        if (d.free_left >= 0) d.free_left -= int64_t(pos) - size;
        return 0;
    }
    long allowed = bytes;
    if (d.free_left >= 0) allowed = long(std::clamp<int64_t>(size + d.free_left - pos, 0, bytes));
    long total = allowed > 0 ? std::max(0L, file.write(in, allowed)) : 0;
    if (d.free_left >= 0) d.free_left -= std::max<int64_t>(0, int64_t(pos) + total - size);
    if (total < bytes) last_error_ = machine::k_err_disk_full;
    return total;
}

long Dos::seek(int handle, long offset, int origin) {
    auto it = begin_file_call(*state_, handle);
    if (it == state_->files.end()) return long_failed(machine::k_err_invalid_handle);
    int whence = origin == machine::k_seek_set ? SEEK_SET : origin == machine::k_seek_cur ? SEEK_CUR : origin == machine::k_seek_end ? SEEK_END : -1;
    if (whence < 0) return long_failed(machine::k_err_invalid_function);
    int64_t pos = it->second.file->seek(int64_t(offset), whence);
    if (pos < 0) return long_failed(machine::k_err_invalid_function);
    return long(pos);
}

int Dos::delete_file(const char* path) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, true)) return failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    if (r.kind == HostKind::missing || r.kind == HostKind::too_large) return failed(machine::k_err_file_not_found);
    DriveStorage& storage = storage_of(*state_, r.drive);
    EntryInfo e = storage.info(r.host);
    if (r.kind != HostKind::file || !e.writable) return failed(machine::k_err_access_denied);
    bool removed = storage.remove_file(r.host);
    forget_listings(*state_);
    if (!removed) return failed(machine::k_err_access_denied);
    give_back_space(state_->drives[size_t(r.drive)], e.size);
    return 1;
}

int Dos::rename_file(const char* from, const char* to) {
    std::string f = from ? from : "";
    std::string t = to ? to : "";
    int drive = path_drive(*state_, f);
    if (path_drive(*state_, t) != drive) return failed(k_err_not_same_device);
    if (int e = check_disk(*state_, drive, true)) return failed(e);
    Resolved rf, rt;
    if (int e = resolve_path(*state_, f, rf)) return failed(e);
    if (rf.kind == HostKind::missing || rf.kind == HostKind::too_large) return failed(machine::k_err_file_not_found);
    if (rf.kind == HostKind::special || rf.dos_parts.empty()) return failed(machine::k_err_access_denied);
    if (int e = resolve_path(*state_, t, rt)) return failed(e);
    if (rt.kind != HostKind::missing) return failed(machine::k_err_access_denied);
    if (!is_valid_new_name(rt.dos_parts.back())) return failed(machine::k_err_path_not_found);
    bool renamed = storage_of(*state_, rf.drive).rename(rf.host, rt.host);
    forget_listings(*state_);
    if (!renamed) return failed(machine::k_err_access_denied);
    return 1;
}

int Dos::get_attributes(const char* path, int& attrib) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, false)) return failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    if (r.kind == HostKind::missing || r.kind == HostKind::special || r.kind == HostKind::too_large)
        return failed(machine::k_err_file_not_found);
    if (r.dos_parts.empty()) return failed(machine::k_err_path_not_found);
    EntryInfo e = storage_of(*state_, r.drive).info(r.host);
    if (e.kind == HostKind::missing) return failed(machine::k_err_file_not_found);
    attrib = entry_attributes(e, r.host.filename().string());
    return 1;
}

namespace {

// The DOS names from the drive's root to a host entry inside it.
bool dos_parts_of(const Drive& drive, const fs::path& entry, std::vector<std::string>& parts) {
    const DriveStorage& storage = *drive.storage;
    fs::path folder = storage.root();
    parts.clear();
    for (const fs::path& host_name : entry.lexically_relative(folder)) {
        const FolderName* found = nullptr;
        std::vector<FolderName> scratch;
        for (const FolderName& n : drive.listings.names(storage, folder, scratch))
            if (n.host == host_name.string()) found = &n;
        if (!found) return false;
        parts.push_back(found->dos);
        folder /= host_name;
    }
    return true;
}

}  // namespace

int Dos::true_name(const char* path, char* out, size_t out_bytes) {
    std::string p = path ? path : "";
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    std::vector<std::string> parts = r.dos_parts;
    const DriveStorage& storage = storage_of(*state_, r.drive);
    if (r.kind == HostKind::file) {
        // resolve_path has made sure that a link stays inside the drive.
        fs::path target = storage.link_target(r.host);
        if (!target.empty() && !dos_parts_of(state_->drives[size_t(r.drive)], target, parts))
            return failed(machine::k_err_path_not_found);
    }
    std::string text = std::string(1, char('A' + r.drive)) + ":\\" + dos_dir_text(parts);
    if (text.size() + 1 > out_bytes || text.size() > k_dos_path_input_max) return failed(machine::k_err_path_not_found);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

void Dos::close_all_files() {
    state_->files.clear();
    state_->searches.clear();  // DOS forgets a program's searches with it
}

}  // namespace pc
