// Folder names kept between look-ups. A program names the same folders
// again and again (each path from the drive's root), and giving a folder's
// names their 8.3 forms is the dear part; a folder is read again as soon as
// its storage can no longer vouch that it is unchanged. The names shown stay
// with their entries for the whole run, whatever is read again.
#include "pc/dos/state.h"

namespace pc {

namespace {

// Enough for the folders a program walks through; past it all are dropped.
constexpr size_t k_kept_folders_max = 64;
// A larger folder is read each time rather than held in memory.
constexpr size_t k_kept_names_max = 4096;

}  // namespace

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
    for (const FolderName& n : names) {
        if (n.dos == n.host) continue;
        now.dos_of_host.emplace(n.host, n.dos);
        now.host_of_dos.emplace(n.dos, n.host);
        now.held.insert(n.dos);
        now.held.insert(n.host);
    }
    // An entry gone from the folder gives its name up with it.
    if (now.dos_of_host.empty())
        shown_.erase(folder.native());
    else
        shown_[folder.native()] = std::move(now);
}

void FolderListings::remember_shown(const std::filesystem::path& folder, const std::string& host,
                                    const std::string& dos) {
    ShownNames& names = shown_[folder.native()];
    names.dos_of_host.emplace(host, dos);
    names.host_of_dos.emplace(dos, host);
    names.held.insert(dos);
    names.held.insert(host);
}

const std::string* FolderListings::shown_host(const std::filesystem::path& folder, const std::string& dos) const {
    auto shown = shown_.find(folder.native());
    if (shown == shown_.end()) return nullptr;
    auto at = shown->second.host_of_dos.find(dos);
    return at == shown->second.host_of_dos.end() ? nullptr : &at->second;
}

const std::string* FolderListings::shown_dos(const std::filesystem::path& folder, const std::string& host) const {
    auto shown = shown_.find(folder.native());
    if (shown == shown_.end()) return nullptr;
    auto at = shown->second.dos_of_host.find(host);
    return at == shown->second.dos_of_host.end() ? nullptr : &at->second;
}

bool FolderListings::own_name(const std::filesystem::path& folder, const std::string& name) const {
    auto shown = shown_.find(folder.native());
    return shown == shown_.end() || shown->second.held.count(name) == 0;
}

void forget_listings(Dos::State& s) {
    for (Drive& d : s.drives) d.listings.forget();
}

}  // namespace pc
