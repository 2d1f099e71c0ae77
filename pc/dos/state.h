#pragma once
// Internal to the DOS services: the state they share and the helpers that
// more than one service file needs. Not for program code.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/drive_storage.h"

namespace pc {

constexpr int k_drive_count = 26;
constexpr int k_first_file_handle = 5;  // 0 to 4 are DOS's standard devices
constexpr int k_handle_limit = 20;      // per program, as FILES=20 gives
constexpr size_t k_dos_dir_max = 63;    // function 47h's 64 bytes with the terminator
// DOS takes at most this many characters of a path after its drive letter
// and colon (its path buffers hold 80 bytes with the terminator); a longer
// path is not found, whatever it would come to.
constexpr size_t k_dos_path_text_max = 79;
constexpr size_t k_true_name_max = 127;  // function 60h's 128 bytes with the terminator

constexpr int k_err_invalid_access = 12;
constexpr int k_err_not_same_device = 17;

struct FolderName {
    std::string host;  // as the host spells it
    std::string dos;   // as DOS shows it
};

// The names a folder's last listing showed otherwise than as their host
// names. While a program runs each stays with its entry: a name once shown
// keeps meaning the same file, and a newcomer that would take it gets an
// alias instead, as a DOS directory never renames a file because another
// was added or removed. Kept flat (the pairs, and two tables of their
// places), as a node per name in hash maps cost more than making the names.
class ShownNames {
public:
    // Neither name may be held already.
    void add(std::string host, std::string dos);
    void reserve(size_t names);
    bool empty() const { return names_.empty(); }
    // The name an entry was shown as, or the entry a name was shown for.
    const std::string* dos_of(const std::string& host) const;
    const std::string* host_of(const std::string& dos) const;
    // A shown name or the host name of an entry shown otherwise: an
    // upper-case 8.3 name among them is not its own entry's name, so no
    // quick look-up may take it.
    bool holds(const std::string& name) const { return dos_of(name) || host_of(name); }
    const std::vector<FolderName>& pairs() const { return names_; }

private:
    // Places in names_ plus one; 0 is a free slot.
    using Table = std::vector<uint32_t>;
    const FolderName* find(const Table& table, const std::string& name, bool by_host) const;
    void place(Table& table, uint32_t at, bool by_host);
    void grow_tables(size_t names);
    std::vector<FolderName> names_;
    Table by_host_, by_dos_;
};

// The DOS names of the folders that look-ups have read, each trusted only
// while its storage vouches that the folder is unchanged; the DOS services
// forget them all whenever they make, remove or rename anything. What the
// listings have shown is never forgotten while the program runs.
class FolderListings {
public:
    // The kept names of a folder its storage vouches is unchanged; null when
    // there are none. Costs no look-up on the disk when none are kept.
    const std::vector<FolderName>* kept(const DriveStorage& storage, const std::filesystem::path& folder);
    // The folder's names, read (and kept when the storage vouches for the
    // folder) unless kept ones still hold. Names not kept go to `scratch`.
    // Both answers last until the next call.
    const std::vector<FolderName>& names(const DriveStorage& storage, const std::filesystem::path& folder,
                                         std::vector<FolderName>& scratch);
    void forget() { kept_.clear(); }
    // Whether an upper-case 8.3 name may be looked up in the folder as its
    // own host entry, without reading the folder: true unless a listing
    // showed it as another entry's name, or showed its entry otherwise.
    bool own_name(const std::filesystem::path& folder, const std::string& name) const;
    // The entry a name was shown for, or the name an entry was shown as:
    // null when the folder's listings showed no such thing.
    const std::string* shown_host(const std::filesystem::path& folder, const std::string& dos) const;
    const std::string* shown_dos(const std::filesystem::path& folder, const std::string& host) const;
    // All the names shown otherwise in the folder; null when none.
    const ShownNames* shown_in(const std::filesystem::path& folder) const;
    // A name shown for an entry without a listing (its name decided it):
    // it stays with the entry as a listing's would. Neither name may be
    // held already.
    void remember_shown(const std::filesystem::path& folder, const std::string& host, const std::string& dos);

private:
    struct Kept {
        FolderStamp stamp;
        std::vector<FolderName> names;
    };
    void remember(const std::filesystem::path& folder, const std::vector<FolderName>& names);
    std::unordered_map<std::string, Kept> kept_;         // by host folder
    std::unordered_map<std::string, ShownNames> shown_;  // by host folder; only folders that have such names
};

struct Drive {
    bool mounted = false;
    DriveConfig config;
    std::shared_ptr<DriveStorage> storage;  // config.storage or the host folder
    std::vector<std::string> cwd;  // 8.3 names from the root
    int64_t free_left = -1;        // what a set free-space limit leaves; negative: none
    mutable FolderListings listings;  // a cache: look-ups read through it
};

struct OpenFile {
    std::unique_ptr<StoredFile> file;
    int drive = 0;
    int mode = machine::k_open_read;
};

// A directory search in progress: the matches read from the folder when it
// began. The disk transfer area holds only the search's number.
struct SearchMatch {
    char name[13];  // 8.3 and its end, zero-filled, as the transfer area takes it
    uint8_t attrib;
    uint16_t time, date;
    uint32_t size;
};
struct Search {
    std::vector<SearchMatch> matches;
    size_t next = 0;
    int drive = -1;  // searched, 0 = A
};

struct Dos::State {
    explicit State(machine::Machine& m) : machine(m) {}
    machine::Machine& machine;
    std::array<Drive, k_drive_count> drives;
    int default_drive = 2;
    std::map<int, OpenFile> files;  // by handle
    std::map<uint32_t, Search> searches;  // by number; a finished search is dropped
    uint32_t next_search = 1;
    int last_error = 0;  // what dos_last_error gives
};

// The DOS state of a machine, for the services' definitions.
Dos::State& dos_state(machine::Machine& m);

bool drive_mounted(const Dos::State& s, int drive);

// A service's failure: the error kept for dos_last_error, and what the
// service gives then (0, or -1 for those that give a handle or a count).
inline int failed(Dos::State& s, int error) {
    s.last_error = error;
    return 0;
}
inline int handle_failed(Dos::State& s, int error) {
    failed(s, error);
    return -1;
}
inline long long_failed(Dos::State& s, int error) {
    failed(s, error);
    return -1;
}

// ---- 8.3 names (dos_names.cpp) ----

bool is_dos_name_char(unsigned char c);
// A host name that is already a valid 8.3 name in some case.
bool fits_8_3(const std::string& host_name);
std::string upper_ascii(std::string text);
// The alias of a host name that does not fit 8.3; salt > 0 gives the next
// candidates when an alias is taken.
std::string alias_for(const std::string& host_name, int salt);
// What every alias of a host name has around its '~' and hash digits: up to
// three name characters before, its extension as aliases show it after
// ("" or a dot and up to three characters).
constexpr size_t k_ext_max = 3;
constexpr size_t k_alias_prefix_max = 3;
struct AliasFrame {
    char prefix[k_alias_prefix_max];
    char ext[1 + k_ext_max];
    size_t prefix_len = 0, ext_len = 0;
};
AliasFrame alias_frame(std::string_view host_name);
// A name as a DOS user may type it to create a file or folder: 8.3, valid
// characters, no wildcards.
bool is_valid_new_name(const std::string& name);
// A typed name part as DOS takes it: the name cut to eight characters and
// the extension to three ("ABCDEFGHIJK.TEXT" is "ABCDEFGH.TEX").
std::string cut_to_8_3(const std::string& typed);

// The names of a folder with the 8.3 name DOS shows for each, without "."
// and "..", in the order of the shown names. Each shown name is unique in
// the folder; an alias does not depend on the folder's other names unless
// two would come out the same. Names an earlier listing showed (`shown`)
// stay with their entries, claimed before all others.
std::vector<FolderName> list_folder_names(const DriveStorage& storage, const std::filesystem::path& folder,
                                          const ShownNames* shown = nullptr);
// The same for a host folder.
std::vector<FolderName> list_folder_names(const std::filesystem::path& folder);
// The DOS name a listing of the folder would show for its entry `host`
// (not an upper-case 8.3 name, and shown as nothing yet), found by giving
// 8.3 names only to the entries that could claim that name or one of its
// aliases; false where the folder must be listed to know (or `host` is not
// one of its entries).
bool shown_name_in_folder(const DriveStorage& storage, const std::filesystem::path& folder, const std::string& host,
                          const ShownNames* shown, std::string& dos);
// The entry a typed component names among names in the order of the shown
// names: the host name exactly, else the shown 8.3 name, else the host name
// in another case. Null when none.
const FolderName* find_name(const std::vector<FolderName>& names, const std::string& typed);

// DOS wildcard matching on the eleven-character name and extension.
std::string fcb_pattern(const std::string& pattern);
bool fcb_matches(const std::string& fcb, const std::string& dos_name);

// ---- paths (dos_paths.cpp) ----

struct Resolved {
    int drive = 0;
    std::vector<std::string> dos_parts;  // 8.3 names from the root; the last may be new
    std::filesystem::path host;          // the host path of the whole
    std::filesystem::path parent_host;   // the host folder it lies in
    HostKind kind = HostKind::missing;
    EntryInfo info;  // the entry's, when it lies below the root and exists
};

// The drive a path names (a letter and colon in front) or the default one;
// -1 when the letter is no letter.
int path_drive(const Dos::State& s, const std::string& path);
// Whether DOS takes a path of this length (k_dos_path_text_max).
bool path_text_fits(const std::string& path);
// Resolves a DOS path through the host folders. The last component may be
// missing (kind then says so); every folder above it must exist. Gives 0 or
// a DOS error code. No critical error is raised here.
int resolve_path(const Dos::State& s, const std::string& path, Resolved& out);
std::string dos_dir_text(const std::vector<std::string>& parts);  // "A\B"

// DOS attributes of an entry (what it is; the host name for dot-files, which
// are hidden).
uint8_t entry_attributes(const EntryInfo& e, const std::string& host_name);

// After a DOS service has made, removed or renamed something: no folder's
// kept names are trusted any more, on any drive (two may share a folder).
void forget_listings(Dos::State& s);

// ---- critical errors (dos_critical.cpp) ----

// Before a service touches a drive's disk: 0 when it may go on, else the
// DOS error the call fails with after the critical-error handler answered.
// An abort answer ends the program.
// It also makes the call's time on a slow drive (drive_call).
int check_disk(Dos::State& s, int drive, bool write);
// The first steps of every call that names a path: its drive ready (for
// writing when `write`), then the path resolved. 0, or the DOS error.
int resolve_call_path(Dos::State& s, const char* path, bool write, Resolved& out);

// Each DOS call: the face may bring the screen up to date, a call on a
// slow drive (a diskette) takes its time, and a stop asked for from outside
// raises Ctrl-C, as DOS with BREAK ON does. `drive` < 0: a call on no drive.
void drive_call(Dos::State& s, int drive);

}  // namespace pc
