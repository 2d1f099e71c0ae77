// File handles: create, open, read, write, seek, close, and the services
// that change or read a directory entry (delete, rename, attributes).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/dos_state.h"
#include "pc/machine.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// Takes the lowest unused number, so a closed handle's number is the next one given out. Returns
// -1 when every number below k_handle_limit is taken.
int free_handle(const Dos::State& s) {
    for (int h = k_first_file_handle; h < k_handle_limit; ++h)
        if (!s.files.count(h)) return h;
    return -1;
}

// Looks at the owner's write bit, the same bit host_attributes turns into the read-only attribute,
// so a file shown as read-only is also refused for writing. A path that cannot be examined counts
// as not writable.
bool host_writable(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

// Opens the host file for a handle. The path is taken through its links
// first and its last part is then opened without following one, and a
// FIFO or device met on the way is closed again unread, never waited on.
int open_host_file(const fs::path& host, int flags) {
    std::error_code ec;
    // The weak form accepts a path whose last part does not exist yet, which create needs for a
    // new file.
    fs::path real = fs::weakly_canonical(host, ec);
    if (ec) return -1;
    int fd = ::open(real.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    // The check is made on the open descriptor, not on the path, so the file examined is the very
    // one that will be used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // O_NONBLOCK was wanted for the open alone; later reads and writes through the handle use
    // ordinary blocking calls.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A failed stat gives 0, which give_back_space then ignores.
int64_t host_file_size(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// A negative free_left means the drive has no limit and must stay negative: adding 500 to -1 would
// turn it into a limit of 499 bytes.
void give_back_space(Drive& d, int64_t bytes) {
    if (d.free_left >= 0 && bytes > 0) d.free_left += bytes;
}

}  // namespace

uint8_t host_attributes(const struct stat& st, const std::string& host_name) {
    uint8_t attrib = S_ISDIR(st.st_mode) ? k_attr_directory : k_attr_archive;
    if (!(st.st_mode & S_IWUSR)) attrib |= k_attr_read_only;
    if (!host_name.empty() && host_name[0] == '.') attrib |= k_attr_hidden;
    return attrib;
}

// Every check that can refuse comes before the open, because O_TRUNC empties an existing file at
// once. A refused create leaves the old contents alone.
int Dos::create(const char* path, int attrib) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, true)) return handle_failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return handle_failed(e);
    if (r.kind == HostKind::folder || r.kind == HostKind::special || r.kind == HostKind::too_large)
        return handle_failed(k_err_access_denied);
    // Only a new name has to be a valid 8.3 one. An existing file may carry a longer host name and
    // be reached through its alias.
    if (r.kind == HostKind::missing && !is_valid_new_name(r.dos_parts.back())) return handle_failed(k_err_path_not_found);
    if (r.kind == HostKind::file && !host_writable(r.host)) return handle_failed(k_err_access_denied);
    int handle = free_handle(*state_);
    if (handle < 0) return handle_failed(k_err_too_many_files);
    // The size has to be read before the open truncates the file. Replacing a 3000-byte file on a
    // drive with 1000 bytes left makes 4000 available.
    int64_t old_size = r.kind == HostKind::file ? host_file_size(r.host) : 0;
    int fd = open_host_file(r.host, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0) return handle_failed(errno == ENOSPC ? k_err_disk_full : k_err_access_denied);
    give_back_space(state_->drives[size_t(r.drive)], old_size);
    // Permissions are checked when a file is opened, so this handle can still write; the read-only
    // mode affects later opens.
    if (attrib & k_attr_read_only) fchmod(fd, 0444);
    state_->files[handle] = OpenFile{fd, r.drive, k_open_read_write};
    return handle;
}

int Dos::open(const char* path, int mode) {
    std::string p = path ? path : "";
    // The low three bits hold the access and the higher ones are ignored: 0x42 is treated as 2.
    int access = mode & 7;
    if (access > k_open_read_write) return handle_failed(k_err_invalid_access);
    bool write = access != k_open_read;
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, write)) return handle_failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return handle_failed(e);
    // A file that is too large is reported as not found here, while create answers access denied
    // for it.
    if (r.kind == HostKind::missing || r.kind == HostKind::too_large) return handle_failed(k_err_file_not_found);
    if (r.kind != HostKind::file) return handle_failed(k_err_access_denied);
    if (write && !host_writable(r.host)) return handle_failed(k_err_access_denied);
    int handle = free_handle(*state_);
    if (handle < 0) return handle_failed(k_err_too_many_files);
    int flags = access == k_open_read ? O_RDONLY : access == k_open_write ? O_WRONLY : O_RDWR;
    int fd = open_host_file(r.host, flags);
    if (fd < 0) return handle_failed(k_err_access_denied);
    // The access is kept with the descriptor because read and write check it themselves before
    // they touch the host file.
    state_->files[handle] = OpenFile{fd, r.drive, access};
    return handle;
}

int Dos::close(int handle) {
    auto it = state_->files.find(handle);
    if (it == state_->files.end()) return failed(k_err_invalid_handle);
    drive_call(*state_, it->second.drive);
    ::close(it->second.fd);
    // Erasing the entry is what makes the number available to free_handle again, and it ends the
    // use of the iterator, so it comes last.
    state_->files.erase(it);
    return 1;
}

// Keeps reading until the request is filled or the file ends, so a short count without an error
// means end of file, and 0 means it was already there.
long Dos::read(int handle, void* buffer, long bytes) {
    auto it = state_->files.find(handle);
    if (it == state_->files.end()) return long_failed(k_err_invalid_handle);
    drive_call(*state_, it->second.drive);
    if (it->second.mode == k_open_write) return long_failed(k_err_access_denied);
    auto* out = static_cast<char*>(buffer);
    long total = 0;
    while (total < bytes) {
        ssize_t n = ::read(it->second.fd, out + total, size_t(bytes - total));
        if (n < 0 && errno == EINTR) continue;
        // Bytes already read are not lost to a later error: if 1000 of 4096 arrived, 1000 is
        // returned and no error is reported by this call.
        if (n < 0) return total > 0 ? total : long_failed(k_err_access_denied);
        if (n == 0) break;
        total += n;
    }
    return total;
}

long Dos::write(int handle, const void* buffer, long bytes) {
    const auto* in = static_cast<const char*>(buffer);
    // Tested before the handle table is searched, since these two handles need no entry in it.
    if (handle == 1 || handle == 2) {  // standard output and error: the console
        for (long i = 0; i < bytes; ++i) machine_.console.write_char(in[i]);
        return bytes;
    }
    auto it = state_->files.find(handle);
    if (it == state_->files.end()) return long_failed(k_err_invalid_handle);
    drive_call(*state_, it->second.drive);
    if (it->second.mode == k_open_read) return long_failed(k_err_access_denied);
    int fd = it->second.fd;
    Drive& d = state_->drives[size_t(it->second.drive)];
    // Position and size matter only to a drive with a free-space limit and to
    // a write of nothing; a copy's every write would pay two calls for them.
    off_t pos = 0;
    int64_t size = 0;
    if (d.free_left >= 0 || bytes <= 0) {
        struct stat st;
        pos = lseek(fd, 0, SEEK_CUR);
        if (pos < 0 || fstat(fd, &st) != 0) return long_failed(k_err_access_denied);
        size = st.st_size;
    }

    if (bytes <= 0) {
        // A write of nothing sets the file's end at the position, as DOS does.
        int64_t limit = d.free_left >= 0 ? size + d.free_left : INT64_MAX;
        // The file may grow to its present size plus the free space; a position beyond that,
        // reached by seek, cannot become its end.
        if (pos > limit) return long_failed(k_err_disk_full);
        if (ftruncate(fd, pos) != 0) return long_failed(k_err_access_denied);
        // Works in both directions: with a size of 500, a position of 200 gives 300 bytes back and
        // a position of 800 uses up 300.
        if (d.free_left >= 0) d.free_left -= int64_t(pos) - size;
        return 0;
    }
    long allowed = bytes;
    // Overwriting costs no space, only growth does. With size 1000, 200 bytes free and position
    // 900, a write of 500 is cut to 300: 100 over old data and 200 new. A position past size plus
    // free space gives a negative number, clamped to 0.
    if (d.free_left >= 0) allowed = long(std::clamp<int64_t>(size + d.free_left - pos, 0, bytes));
    long total = 0;
    while (total < allowed) {
        ssize_t n = ::write(fd, in + total, size_t(allowed - total));
        if (n < 0 && errno == EINTR) continue;
        // A host error ends the loop without discarding the count, so what did reach the file is
        // still charged and returned.
        if (n <= 0) break;
        total += n;
    }
    // pos is the position before the write. In the example above 900 + 300 - 1000 charges 200
    // bytes; a write that ends inside the old size charges nothing.
    if (d.free_left >= 0) d.free_left -= std::max<int64_t>(0, int64_t(pos) + total - size);
    // A short write is not returned as a failure: the caller gets the count and finds the reason
    // in last_error_.
    if (total < bytes) last_error_ = k_err_disk_full;
    return total;
}

long Dos::seek(int handle, long offset, int origin) {
    auto it = state_->files.find(handle);
    if (it == state_->files.end()) return long_failed(k_err_invalid_handle);
    drive_call(*state_, it->second.drive);
    int whence = origin == k_seek_set ? SEEK_SET : origin == k_seek_cur ? SEEK_CUR : origin == k_seek_end ? SEEK_END : -1;
    if (whence < 0) return long_failed(k_err_invalid_function);
    // The position may lie past the end of the file. The seek itself does not change the size; a
    // later write does, even one of no bytes.
    off_t pos = lseek(it->second.fd, off_t(offset), whence);
    if (pos < 0) return long_failed(k_err_invalid_function);
    return long(pos);
}

int Dos::delete_file(const char* path) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, true)) return failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    if (r.kind == HostKind::missing || r.kind == HostKind::too_large) return failed(k_err_file_not_found);
    // The host's unlink depends on the folder's permissions, not the file's, so without this test
    // a read-only file could be deleted.
    if (r.kind != HostKind::file || !host_writable(r.host)) return failed(k_err_access_denied);
    // Must be taken while the path still exists; after the unlink the size would come back as 0.
    int64_t size = host_file_size(r.host);
    if (::unlink(r.host.c_str()) != 0) return failed(k_err_access_denied);
    give_back_space(state_->drives[size_t(r.drive)], size);
    return 1;
}

int Dos::rename_file(const char* from, const char* to) {
    std::string f = from ? from : "";
    std::string t = to ? to : "";
    int drive = path_drive(*state_, f);
    // The drives are compared before either path is resolved, so a rename across drives gets this
    // error even when the source does not exist.
    if (path_drive(*state_, t) != drive) return failed(k_err_not_same_device);
    if (int e = check_disk(*state_, drive, true)) return failed(e);
    Resolved rf, rt;
    if (int e = resolve_path(*state_, f, rf)) return failed(e);
    if (rf.kind == HostKind::missing || rf.kind == HostKind::too_large) return failed(k_err_file_not_found);
    // No parts means the drive's root, which cannot be renamed. An ordinary folder passes.
    if (rf.kind == HostKind::special || rf.dos_parts.empty()) return failed(k_err_access_denied);
    if (int e = resolve_path(*state_, t, rt)) return failed(e);
    // The host's rename would silently replace an existing file, so an existing target has to be
    // refused first.
    if (rt.kind != HostKind::missing) return failed(k_err_access_denied);
    if (!is_valid_new_name(rt.dos_parts.back())) return failed(k_err_path_not_found);
    if (::rename(rf.host.c_str(), rt.host.c_str()) != 0) return failed(k_err_access_denied);
    return 1;
}

int Dos::get_attributes(const char* path, int& attrib) {
    std::string p = path ? path : "";
    int drive = path_drive(*state_, p);
    if (int e = check_disk(*state_, drive, false)) return failed(e);
    Resolved r;
    if (int e = resolve_path(*state_, p, r)) return failed(e);
    if (r.kind == HostKind::missing || r.kind == HostKind::special || r.kind == HostKind::too_large)
        return failed(k_err_file_not_found);
    // The root has no directory entry of its own and so no attributes to give.
    if (r.dos_parts.empty()) return failed(k_err_path_not_found);
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return failed(k_err_file_not_found);
    // The host name is passed, not the DOS one, because an alias drops the leading dot that marks
    // a hidden file. attrib is set on success only.
    attrib = host_attributes(st, r.host.filename().string());
    return 1;
}

namespace {

// The DOS names from the drive's root to a host entry inside it.
bool dos_parts_of(const fs::path& root, const fs::path& entry, std::vector<std::string>& parts) {
    std::error_code ec;
    // The entry passed in is already canonical, and lexically_relative compares text alone, so the
    // root must be in the same form.
    fs::path folder = fs::canonical(root, ec);
    if (ec) return false;
    parts.clear();
    for (const fs::path& host_name : entry.lexically_relative(folder)) {
        const FolderName* found = nullptr;
        // The whole folder is listed for each part because an alias can depend on the other names
        // there, when two of them collide. found points into this list, so its name is copied out
        // before the list goes.
        std::vector<FolderName> names = list_folder_names(folder);
        for (const FolderName& n : names)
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
    // Unless the file is a link, the answer is simply the path as resolved. A missing name is not
    // refused here.
    std::vector<std::string> parts = r.dos_parts;
    std::error_code ec;
    if (r.kind == HostKind::file && fs::is_symlink(r.host, ec)) {
        // resolve_path has made sure that the link stays inside the drive.
        fs::path target = fs::canonical(r.host, ec);
        if (ec || !dos_parts_of(state_->drives[size_t(r.drive)].config.host_folder, target, parts))
            return failed(k_err_path_not_found);
    }
    std::string text = std::string(1, char('A' + r.drive)) + ":\\" + dos_dir_text(parts);
    // The buffer needs one byte more than the text for the closing zero. On failure out is left
    // untouched.
    if (text.size() + 1 > out_bytes || text.size() > k_dos_path_input_max) return failed(k_err_path_not_found);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

void Dos::close_all_files() {
    // The host descriptors are closed while the table still holds them; clearing it first would
    // lose their numbers.
    for (auto& [handle, file] : state_->files) ::close(file.fd);
    state_->files.clear();
    state_->searches.clear();  // DOS forgets a program's searches with it
}

}  // namespace pc
