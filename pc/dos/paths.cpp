// DOS paths resolved through the host folders: a drive letter or the default
// drive, the drive's current directory, "." and ".." taken by name so that
// nothing leaves the drive's root, and no host link that leads outside it.
#include <cctype>

#include "pc/dos/state.h"
#include "textrules/words.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }


bool has_forbidden_char(const std::string& component) {
    for (char ch : component) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            return true;
    }
    return false;
}

// A name with up to this many letters has its other spellings (in other
// cases) looked for one by one, 15 at most, rather than its folder's names
// read: the short names of the folders above a user's (tmp, home, srv,
// data) are looked up in a few calls whatever those folders hold, and a
// longer name's folder is read, which for the small folders that such
// names stand in costs no more than its spellings would.
constexpr int k_spelling_letters_max = 4;

// Every spelling of name in other cases: each letter either way.
std::vector<std::string> other_spellings(const std::string& name) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(name[i])) && static_cast<unsigned char>(name[i]) < 128)
            letters.push_back(i);
    std::vector<std::string> out;
    for (uint32_t flips = 1; flips < (1u << letters.size()); ++flips) {
        std::string s = name;
        for (size_t b = 0; b < letters.size(); ++b) {
            if ((flips >> b & 1) == 0) continue;
            char& c = s[letters[b]];
            c = c >= 'a' ? char(c - 'a' + 'A') : char(c - 'A' + 'a');
        }
        out.push_back(std::move(s));
    }
    return out;
}

int letter_count(const std::string& name) {
    int n = 0;
    for (char c : name) n += std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128;
    return n;
}

FolderName* found_as(FolderName& slot, const std::string& host, const std::string& dos) {
    slot = FolderName{host, dos};
    return &slot;
}

// The entry `typed` names in the folder when its name decides it alone, as
// a listing of the folder would, without reading the folder; `info` is then
// the entry's. Null when the folder must be read:
// - a name shown before stays with its entry (typed as that name, or, if
//   typed otherwise than in upper-case 8.3, as the entry's host name);
// - a host entry spelled in upper-case 8.3 keeps that name unless another
//   entry was shown with it;
// - one spelled in 8.3 with lower case shows in upper case when no other
//   spelling of it is in the folder (an upper-case one would win, as would
//   one first in the order of claims) and neither is held by a shown name.
//   That shown name then stays with it;
// - one of more letters, or that does not fit 8.3, takes the name a
//   listing would give it, worked out among the few entries that could
//   claim that name or one of its aliases. It too stays with it.
// Everything else (a name shown otherwise, an alias that entries of other
// kinds could decide) needs the folder's listing.
const FolderName* quick_find(FolderListings& listings, const DriveStorage& storage, const fs::path& folder,
                             const std::string& typed, FolderName& slot, EntryInfo& info) {
    bool fits = fits_8_3(typed);
    std::string upper = fits ? upper_ascii(typed) : std::string();
    bool plain = fits && upper == typed;
    const std::string* shown_host = plain ? listings.shown_host(folder, typed) : nullptr;
    const std::string* shown_dos = plain ? nullptr : listings.shown_dos(folder, typed);
    if (shown_host || shown_dos) {
        const std::string& host = shown_host ? *shown_host : typed;
        info = storage.info(folder / host);
        if (info.kind == HostKind::missing) return nullptr;  // gone: the listing says what is there now
        return found_as(slot, host, shown_host ? typed : *shown_dos);
    }
    // The folder's names are read, but only those that could claim the
    // entry's 8.3 name or one of its aliases are given theirs.
    auto among_rivals = [&]() -> const FolderName* {
        info = storage.info(folder / typed);
        std::string dos;
        if (info.kind == HostKind::missing || !shown_name_in_folder(storage, folder, typed, listings.shown_in(folder), dos))
            return nullptr;
        listings.remember_shown(folder, typed, dos);
        return found_as(slot, typed, dos);
    };
    if (!fits) return among_rivals();
    if (!listings.own_name(folder, typed) || !listings.own_name(folder, upper)) return nullptr;
    if (plain) {
        info = storage.info(folder / typed);
        if (info.kind == HostKind::missing) return nullptr;
        return found_as(slot, typed, typed);
    }
    if (letter_count(typed) > k_spelling_letters_max) return among_rivals();
    std::vector<std::string> others = other_spellings(typed);
    std::vector<const std::string*> asked{&typed};
    for (const std::string& o : others) asked.push_back(&o);
    std::vector<EntryInfo> found;
    storage.infos_in(folder, asked, found);
    if (found.size() != asked.size() || found[0].kind == HostKind::missing) return nullptr;
    for (size_t i = 1; i < found.size(); ++i)
        if (found[i].kind != HostKind::missing) return nullptr;
    info = found[0];
    listings.remember_shown(folder, typed, upper);
    return found_as(slot, typed, upper);
}

}  // namespace

std::string dos_dir_text(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '\\';
        out += p;
    }
    return out;
}

int path_drive(const Dos::State& s, const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        unsigned char letter = static_cast<unsigned char>(path[0]);
        if (!std::isalpha(letter) || letter >= 128) return -1;
        return std::toupper(letter) - 'A';
    }
    return s.default_drive;
}

bool path_text_fits(const std::string& path) {
    size_t drive_bytes = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    return path.size() - drive_bytes <= k_dos_path_text_max;
}

int resolve_call_path(Dos::State& s, const char* path, bool write, Resolved& out) {
    std::string p = path ? path : "";
    if (int e = check_disk(s, path_drive(s, p), write)) return e;
    return resolve_path(s, p, out);
}

int resolve_path(const Dos::State& s, const std::string& path, Resolved& out) {
    out = Resolved{};
    if (path.empty() || !path_text_fits(path)) return machine::k_err_path_not_found;
    int drive = path_drive(s, path);
    if (drive < 0 || drive >= k_drive_count || !s.drives[size_t(drive)].mounted) return machine::k_err_invalid_drive;
    const Drive& d = s.drives[size_t(drive)];
    std::string rest = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;

    std::vector<std::string> typed;
    if (rest.empty() || !is_separator(rest[0])) typed = d.cwd;
    for (auto& c : textrules::split_words(rest, textrules::k_path_separators)) {
        if (c == ".") continue;
        if (c == "..") {
            if (!typed.empty()) typed.pop_back();
            continue;
        }
        if (has_forbidden_char(c)) return machine::k_err_path_not_found;
        typed.push_back(c);
    }

    const DriveStorage& storage = *d.storage;
    fs::path root = storage.root();
    fs::path current = root;
    out.drive = drive;
    out.kind = HostKind::folder;
    out.parent_host = root;
    bool through_link = false;  // some entry on the way is a host link
    bool root_reached = false;  // some entry below the root was found
    for (size_t i = 0; i < typed.size(); ++i) {
        bool last = i + 1 == typed.size();
        FolderName slot;
        EntryInfo info;
        // Kept names that still hold answer as the folder's entries would:
        // an upper-case 8.3 host name is its own shown name.
        const std::vector<FolderName>* names = d.listings.kept(storage, current);
        bool kept = names != nullptr;
        auto quickly = [&](const std::string& name) {
            return quick_find(d.listings, storage, current, name, slot, info);
        };
        const FolderName* found = kept ? find_name(*names, typed[i]) : quickly(typed[i]);
        std::vector<FolderName> scratch;
        if (!found && !kept) {
            names = &d.listings.names(storage, current, scratch);
            found = find_name(*names, typed[i]);
        }
        // A host spelling is found as typed; otherwise DOS cuts a part that
        // is too long, and the cut name is the one it finds or makes.
        if (!found && cut_to_8_3(typed[i]) != typed[i]) {
            typed[i] = cut_to_8_3(typed[i]);
            if (!kept) found = quickly(typed[i]);
            if (!found) found = find_name(*names, typed[i]);
        }
        out.parent_host = current;
        if (!found) {
            if (!last) return machine::k_err_path_not_found;
            out.dos_parts.push_back(upper_ascii(typed[i]));
            out.host = current / out.dos_parts.back();  // DOS writes new names in upper case
            out.kind = HostKind::missing;
            // That host name may be an entry shown under another name while
            // its own went to an older entry: it is not a new file to make,
            // and no other entry's bytes are written over.
            if (storage.info(out.host).kind != HostKind::missing) return machine::k_err_access_denied;
            break;
        }
        bool quick = found == &slot;
        out.dos_parts.push_back(found->dos);
        current /= found->host;
        if (!quick) info = storage.info(current);
        out.kind = info.kind;
        out.info = info;
        through_link = through_link || info.link;
        root_reached = root_reached || info.kind != HostKind::missing;
        if (!last && out.kind != HostKind::folder) return machine::k_err_path_not_found;
    }
    if (out.kind != HostKind::missing) out.host = current;

    std::vector<std::string> folder_parts = out.dos_parts;
    if (!folder_parts.empty()) folder_parts.pop_back();
    if (dos_dir_text(folder_parts).size() > k_dos_dir_max) return machine::k_err_path_not_found;
    // Without a link on the way, each name is an entry of the folder above
    // it, so the path cannot leave the root; the links' targets are checked.
    const fs::path& must_be_inside = out.kind == HostKind::missing ? out.parent_host : out.host;
    if ((through_link || !root_reached) && !storage.inside(must_be_inside)) return machine::k_err_path_not_found;
    return 0;
}

}  // namespace pc
