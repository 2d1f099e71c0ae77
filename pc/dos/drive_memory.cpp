// A drive held in memory: folders are maps of names, a file's bytes are
// shared with its open handles, so a file removed or renamed while open
// stays usable through them, as on the host.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/dos/drive_storage.h"

namespace pc {

namespace fs = std::filesystem;

// Keeps a drive's contents as a tree of nodes under one root and hands out open files that work on
// the bytes directly. parts_below_root splits a path into names, find walks them down the tree,
// and parent_of gives the folder and leaf that a change of names needs. Handles on one file share
// its FileData, so a write through one shows at once in the others and in info. Free space is
// counted from the tree when asked for, not stored. Code that makes, moves or drops a name must
// raise changes_, or folder_stamp would vouch for stale listings.
struct MemoryDrive::FileData {
    std::string bytes;
    int64_t mtime = 0;
    bool read_only = false;
};

// The file pointer alone decides the kind, so children stays empty for a file. A folder owns its
// whole branch: erasing a child frees everything under it, except file data that an open handle
// still shares.
struct MemoryDrive::Node {
    std::map<std::string, std::unique_ptr<Node>> children;  // a folder's
    std::shared_ptr<FileData> file;                          // null: a folder
    // Serves folders only after creation; a file's time is read from its FileData, which writes
    // keep current.
    int64_t mtime = 0;
};

namespace {

int64_t now_seconds() { return int64_t(std::time(nullptr)); }

std::unique_ptr<MemoryDrive::Node> new_node(bool folder) {
    auto n = std::make_unique<MemoryDrive::Node>();
    n->mtime = now_seconds();
    if (!folder) {
        n->file = std::make_shared<MemoryDrive::FileData>();
        n->file->mtime = n->mtime;
    }
    return n;
}

// The host names below the root, in order; false when p is not below it.
bool parts_below_root(const fs::path& p, std::vector<std::string>& parts) {
    // Cleared first so that a caller's old names never mix with the new ones.
    parts.clear();
    auto it = p.begin();
    if (it == p.end() || *it != MemoryDrive::root_path()) return false;
    for (++it; it != p.end(); ++it) {
        std::string part = it->string();
        if (part.empty() || part == ".") continue;
        // A step upwards is refused rather than worked out, so "memory:/a/../b" fails even though
        // it would end below the root.
        if (part == "..") return false;
        parts.push_back(part);
    }
    return true;
}

// Adds up file contents by recursion; names and folders cost nothing. A file removed while open is
// no longer in the tree, so its bytes stop counting at once.
uint64_t bytes_below(const MemoryDrive::Node& n) {
    if (n.file) return n.file->bytes.size();
    uint64_t total = 0;
    for (const auto& [name, child] : n.children) total += bytes_below(*child);
    return total;
}

}  // namespace

// An open file with its own position and access rights over shared data. It holds the drive as
// well as the data, because a write that grows the file must ask the drive for room even after
// others have let the drive go.
class MemoryFile : public StoredFile {
public:
    MemoryFile(std::shared_ptr<MemoryDrive> drive, std::shared_ptr<MemoryDrive::FileData> data, bool can_read,
               bool can_write)
        : drive_(std::move(drive)), data_(std::move(data)), can_read_(can_read), can_write_(can_write) {}

    long read(void* buffer, long bytes) override {
        if (!can_read_) return -1;
        int64_t size = int64_t(data_->bytes.size());
        // A seek may leave the position past the end; reading there gives 0, as at the end, and
        // keeps size - pos_ positive below.
        if (pos_ >= size || bytes <= 0) return 0;
        long n = long(std::min<int64_t>(bytes, size - pos_));
        std::memcpy(buffer, data_->bytes.data() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    long write(const void* buffer, long bytes) override {
        if (!can_write_) return -1;
        if (bytes <= 0) return 0;
        // Only a write that grows the file asks for room: the count walks the tree.
        int64_t growth = pos_ + bytes - int64_t(data_->bytes.size());
        if (growth > 0) {
            int64_t room = drive_->room();
            // Cuts the write to what fits. With 10 bytes in the file, position 20, 5 to write and
            // 12 of room, growth is 15, so 3 are dropped and 2 written, ending at 22. The gap
            // counts as growth too, so the result can fall to zero or below, which the next test
            // catches.
            if (growth > room) bytes -= long(growth - room);
        }
        if (bytes <= 0) return 0;
        int64_t end = pos_ + bytes;
        // resize fills a gap between the old end and the position with zero bytes, and must come
        // before the copy so that the target exists.
        if (end > int64_t(data_->bytes.size())) data_->bytes.resize(size_t(end));
        std::memcpy(data_->bytes.data() + pos_, buffer, size_t(bytes));
        pos_ = end;
        data_->mtime = now_seconds();
        return bytes;
    }
    int64_t seek(int64_t offset, int whence) override {
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos_ : int64_t(data_->bytes.size());
        // Refused before pos_ changes, so a failed seek leaves the position where it was. There is
        // no upper limit: the file grows only on a later write or truncate.
        if (base + offset < 0) return -1;
        pos_ = base + offset;
        return pos_;
    }
    int64_t size() override { return int64_t(data_->bytes.size()); }
    bool truncate(int64_t at) override {
        if (!can_write_ || at < 0) return false;
        int64_t growth = at - int64_t(data_->bytes.size());
        // Unlike write, which shortens itself, growth that does not fit is refused whole and the
        // file stays as it was.
        if (growth > 0 && growth > drive_->room()) return false;
        data_->bytes.resize(size_t(at));
        data_->mtime = now_seconds();
        return true;
    }
    // Marks the shared data, not this handle: can_write_ stays, so the handle that created the
    // file can still fill it. Later opens are stopped by dos_open and dos_create, which see the
    // mark through info.
    void make_read_only() override { data_->read_only = true; }

private:
    std::shared_ptr<MemoryDrive> drive_;
    std::shared_ptr<MemoryDrive::FileData> data_;
    bool can_read_, can_write_;
    int64_t pos_ = 0;
};

const fs::path& MemoryDrive::root_path() {
    static const fs::path root("memory:");
    return root;
}

MemoryDrive::MemoryDrive(uint64_t capacity_bytes) : root_(new_node(true)), capacity_(capacity_bytes) {}
// Defined here because destroying root_ needs the full Node, which the header only declares.
MemoryDrive::~MemoryDrive() = default;

int64_t MemoryDrive::room() const {
    uint64_t used = bytes_below(*root_);
    // put_file asks for no room, so the tree may hold more than the capacity; then 0 is given
    // instead of an unsigned difference that wraps round.
    return used >= capacity_ ? 0 : int64_t(capacity_ - used);
}

MemoryDrive::Node* MemoryDrive::find(const fs::path& p) const {
    std::vector<std::string> parts;
    if (!parts_below_root(p, parts)) return nullptr;
    Node* n = root_.get();
    for (const auto& part : parts) {
        // A file cannot have names below it, so "a/b" is not found when a is a file.
        if (n->file) return nullptr;
        auto it = n->children.find(part);
        if (it == n->children.end()) return nullptr;
        n = it->second.get();
    }
    return n;
}

MemoryDrive::Node* MemoryDrive::parent_of(const fs::path& p, std::string& leaf) const {
    std::vector<std::string> parts;
    // The root has no leaf, so it gets no parent; this keeps make_folder, remove_file and rename
    // from acting on the root itself.
    if (!parts_below_root(p, parts) || parts.empty()) return nullptr;
    leaf = parts.back();
    fs::path parent = root_path();
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
    Node* n = find(parent);
    return n && !n->file ? n : nullptr;
}

namespace {

fs::path memory_path(const std::string& slashed) {
    fs::path p = MemoryDrive::root_path();
    size_t start = 0;
    while (start <= slashed.size()) {
        size_t cut = slashed.find('/', start);
        if (cut == std::string::npos) cut = slashed.size();
        // Empty pieces are skipped, so "/a//b/" and "a/b" give the same path.
        if (cut > start) p /= slashed.substr(start, cut - start);
        start = cut + 1;
    }
    return p;
}

}  // namespace

void MemoryDrive::put_folder(const std::string& path) {
    ++changes_;
    std::vector<std::string> parts;
    parts_below_root(memory_path(path), parts);
    Node* n = root_.get();
    for (const auto& part : parts) {
        auto& child = n->children[part];
        // A file standing where a folder is needed is replaced by an empty folder; an existing
        // folder is kept with its contents.
        if (!child || child->file) child = new_node(true);
        n = child.get();
    }
}

void MemoryDrive::put_file(const std::string& path, const std::string& bytes) {
    fs::path p = memory_path(path);
    std::string folder = path.find('/') == std::string::npos ? std::string() : path.substr(0, path.rfind('/'));
    put_folder(folder);
    std::string leaf;
    Node* parent = parent_of(p, leaf);
    if (!parent) return;
    ++changes_;
    auto& child = parent->children[leaf];
    // A new node, not new bytes in the old one: handles open on a replaced file keep the old
    // contents.
    child = new_node(false);
    child->file->bytes = bytes;
}

bool MemoryDrive::get_file(const std::string& path, std::string& bytes) const {
    Node* n = find(memory_path(path));
    if (!n || !n->file) return false;
    bytes = n->file->bytes;
    return true;
}

void MemoryDrive::clear() {
    ++changes_;
    root_ = new_node(true);
}

fs::path MemoryDrive::root() const { return root_path(); }

bool MemoryDrive::present() const { return present_; }

std::vector<std::string> MemoryDrive::names(const fs::path& folder) const {
    std::vector<std::string> out;
    Node* n = find(folder);
    if (!n || n->file) return out;
    out.reserve(n->children.size());
    for (const auto& [name, child] : n->children) out.push_back(name);
    return out;
}

bool MemoryDrive::folder_stamp(const fs::path& folder, FolderStamp& out) const {
    Node* n = find(folder);
    if (!n || n->file) return false;
    out = FolderStamp{};
    // One count serves the whole drive, so a change in one folder makes the stamps of all folders
    // differ. That costs a needless reread at times but never hides a change.
    out.modified = int64_t(changes_);
    return true;
}

EntryInfo MemoryDrive::info(const fs::path& p) const {
    EntryInfo e;
    Node* n = find(p);
    if (!n) return e;
    if (!n->file) {
        e.kind = HostKind::folder;
        e.mtime = n->mtime;
        return e;
    }
    e.size = int64_t(n->file->bytes.size());
    // The size is still reported for a file over the limit; only its kind keeps callers from
    // treating it as a plain file.
    e.kind = e.size > k_dos_file_max_bytes ? HostKind::too_large : HostKind::file;
    e.mtime = n->file->mtime;
    e.writable = !n->file->read_only;
    return e;
}

bool MemoryDrive::inside(const fs::path& p) const {
    std::vector<std::string> parts;
    return parts_below_root(p, parts);
}

fs::path MemoryDrive::link_target(const fs::path&) const { return {}; }

std::unique_ptr<StoredFile> MemoryDrive::open(const fs::path& p, OpenHow how, bool& disk_full) {
    disk_full = false;
    Node* n = find(p);
    if (how == OpenHow::create) {
        if (n && n->file) {
            // Empties the shared data in place, so other handles on the file see it shrink too. No
            // name changes, hence changes_ stays.
            n->file->bytes.clear();
            n->file->mtime = now_seconds();
        } else if (!n) {
            std::string leaf;
            Node* parent = parent_of(p, leaf);
            if (!parent) return nullptr;
            ++changes_;
            auto& child = parent->children[leaf];
            child = new_node(false);
            n = child.get();
        }
    }
    // Catches a missing file for the other modes, and a folder for every mode, create included.
    if (!n || !n->file) return nullptr;
    bool can_read = how != OpenHow::write;
    bool can_write = how != OpenHow::read;
    return std::make_unique<MemoryFile>(shared_from_this(), n->file, can_read, can_write);
}

bool MemoryDrive::make_folder(const fs::path& p) {
    std::string leaf;
    Node* parent = parent_of(p, leaf);
    if (!parent || parent->children.count(leaf)) return false;
    ++changes_;
    parent->children[leaf] = new_node(true);
    parent->mtime = now_seconds();
    return true;
}

bool MemoryDrive::remove_file(const fs::path& p) {
    std::string leaf;
    Node* parent = parent_of(p, leaf);
    if (!parent) return false;
    auto it = parent->children.find(leaf);
    // Folders are refused here, since erasing one would drop its whole branch.
    if (it == parent->children.end() || !it->second->file) return false;
    ++changes_;
    parent->children.erase(it);
    parent->mtime = now_seconds();
    return true;
}

bool MemoryDrive::rename(const fs::path& from, const fs::path& to) {
    std::string from_leaf, to_leaf;
    Node* from_parent = parent_of(from, from_leaf);
    Node* to_parent = parent_of(to, to_leaf);
    if (!from_parent || !to_parent || to_parent->children.count(to_leaf)) return false;
    auto it = from_parent->children.find(from_leaf);
    if (it == from_parent->children.end()) return false;
    // A folder never goes inside itself.
    std::vector<std::string> from_parts, to_parts;
    parts_below_root(from, from_parts);
    parts_below_root(to, to_parts);
    // Compares whole names: moving a to a/b/c is refused because a begins the longer path, while a
    // to ab is allowed. Without this the branch would be hung under itself and lost from the root.
    if (to_parts.size() > from_parts.size() && std::equal(from_parts.begin(), from_parts.end(), to_parts.begin()))
        return false;
    ++changes_;
    // The node is taken out before the erase, which would otherwise destroy it with its branch.
    // Moving the pointer keeps file data and open handles as they are.
    std::unique_ptr<Node> moved = std::move(it->second);
    from_parent->children.erase(it);
    to_parent->children[to_leaf] = std::move(moved);
    return true;
}

bool MemoryDrive::space(uint64_t& free_bytes, uint64_t& total_bytes) const {
    free_bytes = uint64_t(room());
    total_bytes = capacity_;
    return true;
}

}  // namespace pc
