// Folder names kept between look-ups. A program names the same folders
// again and again (each path from the drive's root), and giving a folder's
// names their 8.3 forms is the dear part; a folder is read again as soon as
// its storage can no longer vouch that it is unchanged. The names shown stay
// with their entries for the whole run, whatever is read again.
#include <algorithm>

#include "pc/dos/state.h"

namespace pc {

namespace {

// Enough for the folders a program walks through; past it all are dropped.
constexpr size_t k_kept_folders_max = 64;
// A larger folder is read each time rather than held in memory.
constexpr size_t k_kept_names_max = 4096;

// At most half of a table's slots in use: every search meets a free one.
size_t table_size_for(size_t names) {
    size_t size = 16;
    while (size < 2 * names) size *= 2;
    return size;
}

}  // namespace

void ShownNames::reserve(size_t names) {
    names_.reserve(names);
    if (2 * names > by_host_.size()) grow_tables(names);
}

void ShownNames::add(std::string host, std::string dos) {
    if (2 * (names_.size() + 1) > by_host_.size()) grow_tables(names_.size() + 1);
    names_.push_back(FolderName{std::move(host), std::move(dos)});
    auto at = uint32_t(names_.size());
    place(by_host_, at, true);
    place(by_dos_, at, false);
}

const std::string* ShownNames::dos_of(const std::string& host) const {
    const FolderName* n = find(by_host_, host, true);
    return n ? &n->dos : nullptr;
}

const std::string* ShownNames::host_of(const std::string& dos) const {
    const FolderName* n = find(by_dos_, dos, false);
    return n ? &n->host : nullptr;
}

const FolderName* ShownNames::find(const Table& table, const std::string& name, bool by_host) const {
    if (table.empty()) return nullptr;
    size_t mask = table.size() - 1;
    for (size_t i = std::hash<std::string>{}(name) & mask; table[i] != 0; i = (i + 1) & mask) {
        const FolderName& n = names_[table[i] - 1];
        if ((by_host ? n.host : n.dos) == name) return &n;
    }
    return nullptr;
}

void ShownNames::place(Table& table, uint32_t at, bool by_host) {
    const FolderName& n = names_[at - 1];
    size_t mask = table.size() - 1;
    size_t i = std::hash<std::string>{}(by_host ? n.host : n.dos) & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = at;
}

void ShownNames::grow_tables(size_t names) {
    size_t size = table_size_for(std::max(names, 2 * names_.size()));
    by_host_.assign(size, 0);
    by_dos_.assign(size, 0);
    for (uint32_t at = 1; at <= names_.size(); ++at) {
        place(by_host_, at, true);
        place(by_dos_, at, false);
    }
}

const std::vector<FolderName>* FolderListings::kept(const DriveStorage& storage, const std::filesystem::path& folder) {
    auto found = kept_.find(folder.native());
    if (found == kept_.end()) return nullptr;
    FolderStamp now;
    if (storage.folder_stamp(folder, now) && now == found->second.stamp) return &found->second.names;
    kept_.erase(found);
    return nullptr;
}

const std::vector<FolderName>& FolderListings::names(const DriveStorage& storage, const std::filesystem::path& folder,
                                                     std::vector<FolderName>& scratch) {
    // The stamp is taken before the folder is read: a change while it is
    // read shows as a different stamp at the next look-up.
    FolderStamp stamp;
    bool vouched = storage.folder_stamp(folder, stamp);
    auto found = kept_.find(folder.native());
    if (found != kept_.end()) {
        if (vouched && stamp == found->second.stamp) return found->second.names;
        kept_.erase(found);
    }
    auto shown = shown_.find(folder.native());
    scratch = list_folder_names(storage, folder, shown == shown_.end() ? nullptr : &shown->second);
    remember(folder, scratch);
    if (!vouched || scratch.size() > k_kept_names_max) return scratch;
    if (kept_.size() >= k_kept_folders_max) kept_.clear();
    Kept& k = kept_[folder.native()];
    k.stamp = stamp;
    k.names = std::move(scratch);
    return k.names;
}

void FolderListings::remember(const std::filesystem::path& folder, const std::vector<FolderName>& names) {
    ShownNames now;
    size_t shown = 0;
    for (const FolderName& n : names) shown += n.dos != n.host;
    if (shown == 0) {
        shown_.erase(folder.native());
        return;
    }
    now.reserve(shown);
    for (const FolderName& n : names)
        if (n.dos != n.host) now.add(n.host, n.dos);
    // An entry gone from the folder gives its name up with it.
    if (now.empty())
        shown_.erase(folder.native());
    else
        shown_[folder.native()] = std::move(now);
}

void FolderListings::remember_shown(const std::filesystem::path& folder, const std::string& host,
                                    const std::string& dos) {
    shown_[folder.native()].add(host, dos);
}

const std::string* FolderListings::shown_host(const std::filesystem::path& folder, const std::string& dos) const {
    auto shown = shown_.find(folder.native());
    return shown == shown_.end() ? nullptr : shown->second.host_of(dos);
}

const std::string* FolderListings::shown_dos(const std::filesystem::path& folder, const std::string& host) const {
    auto shown = shown_.find(folder.native());
    return shown == shown_.end() ? nullptr : shown->second.dos_of(host);
}

const ShownNames* FolderListings::shown_in(const std::filesystem::path& folder) const {
    auto shown = shown_.find(folder.native());
    return shown == shown_.end() ? nullptr : &shown->second;
}

bool FolderListings::own_name(const std::filesystem::path& folder, const std::string& name) const {
    auto shown = shown_.find(folder.native());
    return shown == shown_.end() || !shown->second.holds(name);
}

void forget_listings(Dos::State& s) {
    for (Drive& d : s.drives) d.listings.forget();
}

}  // namespace pc
