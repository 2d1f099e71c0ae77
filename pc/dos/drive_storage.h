#pragma once
// Where a drive's bytes live. The DOS services keep every DOS rule (names,
// aliases, wildcards, attributes, critical errors, handles); a storage only
// says what a folder holds, what kind and size an entry is, and moves bytes.
// Paths are the storage's own: its root() joined with the host names below.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// too_large: a file over 2 GiB - 1, larger than any DOS file can be, which
// DOS neither lists nor opens, and which is never written over.
enum class HostKind { missing, file, folder, special, too_large };
constexpr int64_t k_dos_file_max_bytes = 0x7FFFFFFF;

struct EntryInfo {
    HostKind kind = HostKind::missing;
    int64_t size = 0;
    int64_t mtime = 0;  // seconds since 1970
    bool writable = true;
    bool link = false;  // reached through a host link
};

// An open file's bytes, with its own position.
class StoredFile {
public:
    virtual ~StoredFile() = default;
    virtual long read(void* buffer, long bytes) = 0;          // -1 on an error
    virtual long write(const void* buffer, long bytes) = 0;   // short when the disk is full
    virtual int64_t seek(int64_t offset, int whence) = 0;     // SEEK_*; -1 on an error
    virtual int64_t size() = 0;                               // -1 on an error
    virtual bool truncate(int64_t at) = 0;
    virtual void make_read_only() = 0;
};

// What vouches that a folder holds the same names as before: equal stamps,
// equal names. A host folder's device, inode and times (nanoseconds); a
// memory drive counts its changes instead.
struct FolderStamp {
    uint64_t device = 0, inode = 0;
    int64_t modified = 0, changed = 0;
    bool operator==(const FolderStamp&) const = default;
};

enum class OpenHow { read, write, read_write, create };  // create: read and write, emptied or made

class DriveStorage {
public:
    virtual ~DriveStorage() = default;
    virtual std::filesystem::path root() const = 0;
    // A disk in the drive: the folder exists.
    virtual bool present() const = 0;
    // The host names a folder holds, without "." and "..".
    virtual std::vector<std::string> names(const std::filesystem::path& folder) const = 0;
    // Those of the same names that begin with a byte marked in first_bytes,
    // handed to `see` one at a time and none kept: for a look through a
    // large folder that wants only a few of them.
    using SeeName = void (*)(void* context, const char* name);  // name ends with a zero byte
    using FirstBytes = std::array<bool, 256>;
    virtual void each_name(const std::filesystem::path& folder, const FirstBytes& first_bytes, SeeName see,
                           void* context) const {
        for (const std::string& name : names(folder))
            if (first_bytes[static_cast<unsigned char>(name[0])]) see(context, name.c_str());
    }
    // The folder's stamp; false when the storage cannot vouch for it (no such
    // folder, a file system that may not keep folder times, or times so
    // recent that a change in the same tick of the clock would not show).
    virtual bool folder_stamp(const std::filesystem::path& folder, FolderStamp& out) const = 0;
    // What the entry is, its links followed; a link to nowhere is special.
    virtual EntryInfo info(const std::filesystem::path& p) const = 0;
    // The same for many entries of one folder at once, in their order, for a
    // search that asks it of every entry of a folder.
    virtual void infos_in(const std::filesystem::path& folder, const std::vector<const std::string*>& names,
                          std::vector<EntryInfo>& out) const {
        out.clear();
        out.reserve(names.size());
        for (const std::string* name : names) out.push_back(info(folder / *name));
    }
    // The entry, its links followed, stays inside the root.
    virtual bool inside(const std::filesystem::path& p) const = 0;
    // A link's target inside the drive, as root() / its names; empty when p
    // is no link.
    virtual std::filesystem::path link_target(const std::filesystem::path& p) const = 0;
    // Null on failure, with disk_full set when the disk had no room.
    virtual std::unique_ptr<StoredFile> open(const std::filesystem::path& p, OpenHow how, bool& disk_full) = 0;
    virtual bool make_folder(const std::filesystem::path& p) = 0;
    virtual bool remove_file(const std::filesystem::path& p) = 0;
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Free and total bytes of the disk under the drive; false when unknown.
    virtual bool space(uint64_t& free_bytes, uint64_t& total_bytes) const = 0;
};

// A drive over a host folder: aliases of host names, dot-files, links that
// stay inside it, FIFOs and devices never opened.
std::shared_ptr<DriveStorage> host_folder_storage(const std::string& folder);

// A drive held in memory: a tree of folders and files, nothing on the host.
// For runs that must not pay for the host's file system (fuzzing, tests).
// It must be owned by a shared_ptr: its open files hold it.
class MemoryDrive : public DriveStorage, public std::enable_shared_from_this<MemoryDrive> {
public:
    explicit MemoryDrive(uint64_t capacity_bytes = 64u << 20);
    ~MemoryDrive() override;

    // Puts a file (its folders made as needed) at a '/'-separated host path.
    void put_file(const std::string& path, const std::string& bytes);
    void put_folder(const std::string& path);
    // The bytes of a file, or false when there is none.
    bool get_file(const std::string& path, std::string& bytes) const;
    // Empties the drive.
    void clear();
    // Takes the disk out of the drive (false) or puts it back.
    void set_present(bool present) { present_ = present; }

    std::filesystem::path root() const override;
    bool present() const override;
    std::vector<std::string> names(const std::filesystem::path& folder) const override;
    bool folder_stamp(const std::filesystem::path& folder, FolderStamp& out) const override;
    EntryInfo info(const std::filesystem::path& p) const override;
    bool inside(const std::filesystem::path& p) const override;
    std::filesystem::path link_target(const std::filesystem::path& p) const override;
    std::unique_ptr<StoredFile> open(const std::filesystem::path& p, OpenHow how, bool& disk_full) override;
    bool make_folder(const std::filesystem::path& p) override;
    bool remove_file(const std::filesystem::path& p) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool space(uint64_t& free_bytes, uint64_t& total_bytes) const override;

    struct Node;
    struct FileData;
    // The root every path of a memory drive begins with.
    static const std::filesystem::path& root_path();

private:
    friend class MemoryFile;
    Node* find(const std::filesystem::path& p) const;
    Node* parent_of(const std::filesystem::path& p, std::string& leaf) const;
    int64_t room() const;  // bytes the capacity still allows

    std::unique_ptr<Node> root_;
    uint64_t capacity_;
    uint64_t changes_ = 0;  // names made, removed or moved: the stamp of every folder
    bool present_ = true;
};

}  // namespace pc
