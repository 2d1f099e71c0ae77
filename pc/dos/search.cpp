// Directory search (functions 4Eh and 4Fh). The folder is read once when a
// search begins; the matches are kept by the services under a number that
// the disk transfer area holds, where DOS keeps its search state.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "pc/dos/state.h"

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr uint8_t k_attr_special_bits = machine::k_attr_hidden | machine::k_attr_system | machine::k_attr_directory;

// The files of a folder often share their time, so a search keeps the last
// one it turned into DOS's fields.
struct LastTime {
    bool known = false;
    time_t t = 0;
    uint16_t time = 0, date = 0;
};

void dos_time_date(time_t t, uint16_t& time, uint16_t& date, LastTime& last) {
    if (last.known && t == last.t) {
        time = last.time;
        date = last.date;
        return;
    }
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    last = LastTime{true, t, time, date};
}

SearchMatch make_match(const std::string& name, const EntryInfo& e, uint8_t attrib, LastTime& last) {
    SearchMatch m{{}, attrib, 0, 0, 0};
    std::memcpy(m.name, name.data(), std::min(name.size(), sizeof m.name - 1));
    dos_time_date(time_t(e.mtime), m.time, m.date, last);
    if (e.kind != HostKind::folder) m.size = uint32_t(std::clamp<int64_t>(e.size, 0, 0xFFFFFFFF));
    return m;
}

// Splits "C:\SOUNDS\*.QV?" into the folder to search and the name pattern.
void split_pattern(const std::string& pattern, std::string& folder, std::string& name) {
    size_t cut = pattern.find_last_of("\\/");
    size_t drive_len = pattern.size() >= 2 && pattern[1] == ':' ? 2 : 0;
    if (cut == std::string::npos) {
        folder = pattern.substr(0, drive_len) + ".";
        name = pattern.substr(drive_len);
        return;
    }
    folder = pattern.substr(0, cut + 1);
    name = pattern.substr(cut + 1);
}

// An entry that a search may show: a file DOS can describe or a folder,
// inside the drive.
bool visible_entry(const DriveStorage& storage, const fs::path& folder, const std::string& name, const EntryInfo& e) {
    if (e.kind != HostKind::file && e.kind != HostKind::folder) return false;
    return !e.link || storage.inside(folder / name);
}

uint32_t search_number(const machine::FindData& dta) {
    uint32_t n = 0;
    std::memcpy(&n, dta.search_state, sizeof n);
    return n;
}

void set_search_number(machine::FindData& dta, uint32_t n) { std::memcpy(dta.search_state, &n, sizeof n); }

int take_next_match(Dos::State& s, machine::FindData& dta) {
    auto found = s.searches.find(search_number(dta));
    if (found == s.searches.end()) return failed(s, machine::k_err_no_more_files);
    Search& search = found->second;
    if (search.next >= search.matches.size()) {
        s.searches.erase(found);
        return failed(s, machine::k_err_no_more_files);
    }
    const SearchMatch& m = search.matches[search.next++];
    dta.attrib = m.attrib;
    dta.time = m.time;
    dta.date = m.date;
    dta.size = m.size;
    static_assert(sizeof dta.name == sizeof m.name);
    std::memcpy(dta.name, m.name, sizeof dta.name);
    return 1;
}

}  // namespace

}  // namespace pc

namespace machine {

using namespace pc;

int dos_find_first(Machine& m, const char* pattern, int attrib, FindData& dta) {
    Dos::State& s = dos_state(m);
    // A search begun again in the same area replaces the one it held.
    s.searches.erase(search_number(dta));
    set_search_number(dta, 0);
    Search search;
    std::string p = pattern ? pattern : "";
    int drive = path_drive(s, p);
    search.drive = drive;
    if (int e = check_disk(s, drive, false)) return failed(s, e);
    // The whole pattern counts, not only the folder that is looked up.
    if (!path_text_fits(p)) return failed(s, machine::k_err_path_not_found);
    std::string folder_path, name;
    split_pattern(p, folder_path, name);
    Resolved r;
    if (int e = resolve_path(s, folder_path, r)) return failed(s, e);
    if (r.kind != HostKind::folder) return failed(s, machine::k_err_path_not_found);
    // There is no volume label on these disks.
    if (name.empty() || attrib == machine::k_attr_volume) return failed(s, machine::k_err_no_more_files);

    std::string fcb = fcb_pattern(name);
    uint8_t excluded = uint8_t(k_attr_special_bits & ~attrib);
    const DriveStorage& storage = *s.drives[size_t(r.drive)].storage;
    // A subdirectory begins with its "." and ".." entries, as on a DOS disk.
    LastTime last;
    EntryInfo folder = r.dos_parts.empty() ? storage.info(r.host) : r.info;
    if (folder.kind != HostKind::folder) return failed(s, machine::k_err_path_not_found);
    if (!r.dos_parts.empty() && !(excluded & machine::k_attr_directory)) {
        for (const char* dots : {".", ".."}) {
            if (!fcb_matches(fcb, dots)) continue;
            search.matches.push_back(make_match(dots, folder, machine::k_attr_directory, last));
        }
    }
    // The names come in the order of the shown names, which is the order of
    // the matches.
    std::vector<FolderName> scratch;
    std::vector<const FolderName*> named;
    for (const auto& entry : s.drives[size_t(r.drive)].listings.names(storage, r.host, scratch))
        if (fcb_matches(fcb, entry.dos)) named.push_back(&entry);
    // Made to measure: a thousand matches grown by doubling left twice their
    // size of touched memory behind.
    search.matches.reserve(search.matches.size() + named.size());
    std::vector<const std::string*> hosts;
    hosts.reserve(named.size());
    for (const FolderName* entry : named) hosts.push_back(&entry->host);
    std::vector<EntryInfo> infos;
    storage.infos_in(r.host, hosts, infos);
    for (size_t i = 0; i < named.size(); ++i) {
        const EntryInfo& e = infos[i];
        if (!visible_entry(storage, r.host, named[i]->host, e)) continue;
        uint8_t a = entry_attributes(e, named[i]->host);
        if (a & excluded) continue;
        search.matches.push_back(make_match(named[i]->dos, e, a, last));
    }
    if (search.matches.empty()) return failed(s, machine::k_err_no_more_files);
    uint32_t number = s.next_search++;
    if (number == 0) number = s.next_search++;  // 0 is no search
    s.searches[number] = std::move(search);
    set_search_number(dta, number);
    return take_next_match(s, dta);
}

int dos_find_next(Machine& m, FindData& dta) {
    Dos::State& s = dos_state(m);
    auto found = s.searches.find(search_number(dta));
    if (found != s.searches.end()) drive_call(s, found->second.drive);
    return take_next_match(s, dta);
}

}  // namespace machine
