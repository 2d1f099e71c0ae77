// A drive over a host folder. Links are followed only while they stay inside
// the folder, and a FIFO or device is never opened for its bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <map>

#include "pc/dos/drive_storage.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

// A folder changed more recently than this may change again within the
// same tick of its file system's clock without its times showing it. A file
// system that keeps whole seconds (no change time has nanoseconds) may tick
// every two; the others take their times from the kernel's clock, which
// ticks every few milliseconds and may lag the clock read here by a tick.
constexpr int64_t k_settled_ns_whole_seconds = 2'000'000'000;
constexpr int64_t k_settled_ns = 50'000'000;

int64_t nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + int64_t(t.tv_nsec); }

// File systems known to set a folder's times whenever a name in it is made,
// removed or renamed. Network, user-space and kernel file systems may not
// (or report a server's clock), so their folders are read every time.
bool keeps_folder_times(long type) {
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlay
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
        return true;
    default:
        return false;
    }
}

class HostFile : public StoredFile {
public:
    explicit HostFile(int fd) : fd_(fd) {}
    ~HostFile() override { ::close(fd_); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    long read(void* buffer, long bytes) override {
        auto* out = static_cast<char*>(buffer);
        long total = 0;
        while (total < bytes) {
            ssize_t n = ::read(fd_, out + total, size_t(bytes - total));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return total > 0 ? total : -1;
            if (n == 0) break;
            total += n;
        }
        return total;
    }
    long write(const void* buffer, long bytes) override {
        const auto* in = static_cast<const char*>(buffer);
        long total = 0;
        while (total < bytes) {
            ssize_t n = ::write(fd_, in + total, size_t(bytes - total));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += n;
        }
        return total;
    }
    int64_t seek(int64_t offset, int whence) override { return int64_t(lseek(fd_, off_t(offset), whence)); }
    int64_t size() override {
        struct stat st;
        return fstat(fd_, &st) == 0 ? int64_t(st.st_size) : -1;
    }
    bool truncate(int64_t at) override { return ftruncate(fd_, off_t(at)) == 0; }
    void make_read_only() override { fchmod(fd_, 0444); }

private:
    int fd_;
};

class HostFolder : public DriveStorage {
public:
    explicit HostFolder(std::string folder) : folder_(std::move(folder)) {}

    fs::path root() const override { return folder_; }

    bool present() const override {
        std::error_code ec;
        return fs::is_directory(folder_, ec);
    }

    std::vector<std::string> names(const fs::path& folder) const override {
        std::vector<std::string> out;
        FirstBytes every;
        every.fill(true);
        each_name(folder, every, [](void* context, const char* name) {
            static_cast<std::vector<std::string>*>(context)->emplace_back(name);
        }, &out);
        return out;
    }

    // The kernel's records read straight from the folder: a look through
    // thousands of names spent more in the C library's readdir than in
    // its own test of each.
    void each_name(const fs::path& folder, const FirstBytes& first_bytes, SeeName see, void* context) const override {
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        constexpr size_t k_buffer_bytes = 32768;  // as much as readdir reads at once
        std::unique_ptr<char[]> buffer(new char[k_buffer_bytes]);
        for (;;) {
            ssize_t got = getdents64(dir, buffer.get(), k_buffer_bytes);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const char* record = buffer.get() + at;
                unsigned short length = 0;
                std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
                at += length;
                const char* n = record + offsetof(dirent64, d_name);
                if (!first_bytes[static_cast<unsigned char>(n[0])]) continue;
                if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
                see(context, n);
            }
        }
        ::close(dir);
    }

    // One stat, taken after the clock is read: a change after the stat sets
    // a time no earlier than the clock's reading less one tick.
    bool folder_stamp(const fs::path& folder, FolderStamp& out) const override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (!device_keeps_times(folder, st.st_dev)) return false;
        int64_t modified = nanoseconds(st.st_mtim), changed = nanoseconds(st.st_ctim);
        int64_t settled = st.st_ctim.tv_nsec == 0 ? k_settled_ns_whole_seconds : k_settled_ns;
        if (nanoseconds(now) - std::max(modified, changed) < settled) return false;
        out = FolderStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), modified, changed};
        return true;
    }

    EntryInfo info(const fs::path& p) const override { return info_of(p.c_str()); }

    // Each entry is looked up in the folder opened once, not through the
    // whole path again: a search of a big folder spent most of its time
    // there.
    void infos_in(const fs::path& folder, const std::vector<const std::string*>& names,
                  std::vector<EntryInfo>& out) const override {
        int dir = names.size() > 1 ? ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        if (dir < 0) {
            DriveStorage::infos_in(folder, names, out);
            return;
        }
        out.clear();
        out.reserve(names.size());
        for (const std::string* name : names) out.push_back(info_at(dir, name->c_str()));
        ::close(dir);
    }

    bool inside(const fs::path& p) const override {
        std::error_code ec;
        fs::path r = fs::canonical(folder_, ec);
        if (ec) return false;
        fs::path c = fs::weakly_canonical(p, ec);
        if (ec) return false;
        auto ri = r.begin();
        auto ci = c.begin();
        for (; ri != r.end(); ++ri, ++ci) {
            if (ci == c.end() || *ri != *ci) return false;
        }
        return true;
    }

    fs::path link_target(const fs::path& p) const override {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) return {};
        fs::path target = fs::canonical(p, ec);
        if (ec) return {};
        fs::path root = fs::canonical(folder_, ec);
        if (ec) return {};
        return fs::path(folder_) / target.lexically_relative(root);
    }

    // The path is taken through its links first and its last part is then
    // opened without following one, and a FIFO or device met on the way is
    // closed again unread, never waited on.
    std::unique_ptr<StoredFile> open(const fs::path& p, OpenHow how, bool& disk_full) override {
        disk_full = false;
        int flags = how == OpenHow::read ? O_RDONLY
                    : how == OpenHow::write ? O_WRONLY
                    : how == OpenHow::read_write ? O_RDWR
                                                 : O_RDWR | O_CREAT | O_TRUNC;
        std::error_code ec;
        fs::path real = fs::weakly_canonical(p, ec);
        if (ec) return nullptr;
        int fd = ::open(real.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            disk_full = errno == ENOSPC;
            return nullptr;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return std::make_unique<HostFile>(fd);
    }

    bool make_folder(const fs::path& p) override { return ::mkdir(p.c_str(), 0777) == 0; }
    bool remove_file(const fs::path& p) override { return ::unlink(p.c_str()) == 0; }
    bool rename(const fs::path& from, const fs::path& to) override { return ::rename(from.c_str(), to.c_str()) == 0; }

    bool space(uint64_t& free_bytes, uint64_t& total_bytes) const override {
        struct statvfs vfs {};
        if (statvfs(folder_.c_str(), &vfs) != 0) return false;
        free_bytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
        total_bytes = uint64_t(vfs.f_blocks) * vfs.f_frsize;
        return true;
    }

private:
    static EntryInfo info_of(const char* path) { return info_at(AT_FDCWD, path); }

    // The entry at path, taken from the folder dir when it is relative.
    static EntryInfo info_at(int dir, const char* path) {
        EntryInfo e;
        struct stat st;
        if (fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return e;
        if (S_ISLNK(st.st_mode)) {
            e.link = true;
            // A link to nowhere must not be written through: it is not missing.
            if (fstatat(dir, path, &st, 0) != 0) {
                e.kind = HostKind::special;
                return e;
            }
        }
        e.size = int64_t(st.st_size);
        e.mtime = int64_t(st.st_mtime);
        e.writable = (st.st_mode & S_IWUSR) != 0;
        if (S_ISREG(st.st_mode)) e.kind = st.st_size > k_dos_file_max_bytes ? HostKind::too_large : HostKind::file;
        else if (S_ISDIR(st.st_mode)) e.kind = HostKind::folder;
        else e.kind = HostKind::special;
        return e;
    }

    // Asked once per device: its file system's kind does not change.
    bool device_keeps_times(const fs::path& folder, dev_t device) const {
        auto known = devices_.find(device);
        if (known != devices_.end()) return known->second;
        struct statfs fsinfo {};
        bool keeps = statfs(folder.c_str(), &fsinfo) == 0 && keeps_folder_times(long(fsinfo.f_type));
        devices_[device] = keeps;
        return keeps;
    }

    std::string folder_;
    mutable std::map<dev_t, bool> devices_;
};

}  // namespace

std::shared_ptr<DriveStorage> host_folder_storage(const std::string& folder) {
    return std::make_shared<HostFolder>(folder);
}

}  // namespace pc
