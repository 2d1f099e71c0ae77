// Host names as DOS shows them: upper-case 8.3, with a stable alias for a
// name that does not fit; and DOS's wildcard matching on those names.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "pc/dos_state.h"

namespace pc {

namespace {

constexpr size_t k_stem_max = 8;
constexpr size_t k_ext_max = 3;
constexpr size_t k_alias_prefix_max = 3;
constexpr int k_alias_hash_digits = 4;

uint64_t name_hash(const std::string& name, int salt) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a: the same every run, on every host
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (char ch : name) mix(static_cast<unsigned char>(ch));
    for (int i = 0; i < 4; ++i) mix(uint8_t(salt >> (8 * i)));
    return h;
}

std::string cleaned(const std::string& part, size_t max) {
    std::string out;
    for (char ch : part) {
        if (out.size() == max) break;
        auto c = static_cast<unsigned char>(ch);
        if (is_dos_name_char(c)) out += char(std::toupper(c));
    }
    return out;
}

// An extension that fits is kept. One that does not is cut to its first and
// last characters around a '~', so that "song.qv12" does not turn into a
// ".QV1" that a search for sound files would take.
std::string alias_extension(const std::string& ext) {
    bool fits = !ext.empty() && ext.size() <= k_ext_max;
    for (char ch : ext)
        if (!is_dos_name_char(static_cast<unsigned char>(ch))) fits = false;
    if (fits) return upper_ascii(ext);
    std::string clean = cleaned(ext, std::string::npos);
    if (clean.empty()) return {};
    return clean.substr(0, 1) + "~" + (clean.size() > 1 ? clean.substr(clean.size() - 1) : "");
}

// Names already in upper case win a shared 8.3 name over other spellings,
// and any name that fits wins over an alias.
int name_priority(const std::string& host) {
    if (!fits_8_3(host)) return 2;
    return upper_ascii(host) == host ? 0 : 1;
}

std::string fcb_of_name(const std::string& dos_name) {
    if (dos_name == "." || dos_name == "..") return dos_name + std::string(11 - dos_name.size(), ' ');
    std::string out(11, ' ');
    size_t dot = dos_name.find('.');
    std::string stem = dos_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : dos_name.substr(dot + 1);
    for (size_t i = 0; i < stem.size() && i < k_stem_max; ++i) out[i] = stem[i];
    for (size_t i = 0; i < ext.size() && i < k_ext_max; ++i) out[k_stem_max + i] = ext[i];
    return out;
}

// One field of a pattern: '*' fills the rest of the field with '?', and
// characters past the field's width are dropped, as DOS parses it.
size_t parse_field(const std::string& pattern, size_t pos, size_t width, std::string& out) {
    size_t written = 0;
    for (; pos < pattern.size() && pattern[pos] != '.'; ++pos) {
        char c = pattern[pos];
        if (c == '*') {
            while (written < width) {
                out += '?';
                ++written;
            }
            continue;
        }
        if (written < width) {
            out += char(std::toupper(static_cast<unsigned char>(c)));
            ++written;
        }
    }
    while (written < width) {
        out += ' ';
        ++written;
    }
    return pos;
}

}  // namespace

bool is_dos_name_char(unsigned char c) {
    if (std::isalnum(c) && c < 128) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

bool fits_8_3(const std::string& name) {
    size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    if (stem.empty() || stem.size() > k_stem_max) return false;
    if (dot != std::string::npos) {
        std::string ext = name.substr(dot + 1);
        if (ext.empty() || ext.size() > k_ext_max || ext.find('.') != std::string::npos) return false;
        for (char ch : ext)
            if (!is_dos_name_char(static_cast<unsigned char>(ch))) return false;
    }
    for (char ch : stem)
        if (!is_dos_name_char(static_cast<unsigned char>(ch))) return false;
    return true;
}

bool is_valid_new_name(const std::string& name) { return fits_8_3(name); }

std::string cut_to_8_3(const std::string& typed) {
    size_t dot = typed.find('.');
    // Without a name before the dot, or with a second dot, it is no 8.3 name
    // to cut: the name checks refuse it as it is.
    if (dot == 0 || (dot != std::string::npos && typed.find('.', dot + 1) != std::string::npos)) return typed;
    std::string stem = typed.substr(0, std::min(dot, k_stem_max));
    if (dot == std::string::npos) return stem;
    return stem + "." + typed.substr(dot + 1, k_ext_max);
}

std::string alias_for(const std::string& host_name, int salt) {
    std::string base = host_name;
    base.erase(0, base.find_first_not_of('.'));  // a dot-file's name is what follows its dot
    size_t dot = base.rfind('.');
    std::string stem = cleaned(base.substr(0, dot), k_alias_prefix_max);
    std::string ext = dot == std::string::npos ? std::string() : alias_extension(base.substr(dot + 1));
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint64_t h = name_hash(host_name, salt);
    std::string tag = "~";
    for (int i = 0; i < k_alias_hash_digits; ++i) {
        tag += digits[h % 36];
        h /= 36;
    }
    std::string alias = stem + tag;
    if (!ext.empty()) alias += "." + ext;
    return alias;
}

std::vector<FolderName> list_folder_names(const std::filesystem::path& folder) {
    return list_folder_names(*host_folder_storage(folder.string()), folder);
}

std::vector<FolderName> list_folder_names(const DriveStorage& storage, const std::filesystem::path& folder) {
    std::vector<std::string> hosts = storage.names(folder);
    std::vector<std::pair<int, std::string>> ordered;
    ordered.reserve(hosts.size());
    for (auto& h : hosts) ordered.emplace_back(name_priority(h), std::move(h));
    std::sort(ordered.begin(), ordered.end());

    std::vector<FolderName> out;
    out.reserve(ordered.size());
    std::unordered_set<std::string> taken;
    taken.reserve(ordered.size() * 2);
    for (auto& [priority, host] : ordered) {
        std::string dos = priority < 2 ? upper_ascii(host) : alias_for(host, 0);
        for (int salt = priority < 2 ? 0 : 1; taken.count(dos); ++salt) dos = alias_for(host, salt);
        taken.insert(dos);
        out.push_back(FolderName{std::move(host), std::move(dos)});
    }
    return out;
}

const FolderName* find_name(const std::vector<FolderName>& names, const std::string& typed) {
    for (const auto& n : names)
        if (n.host == typed) return &n;
    std::string upper = upper_ascii(typed);
    // DOS takes "NAME." as NAME with an empty extension.
    if (upper.size() > 1 && upper.back() == '.' && upper.find('.') == upper.size() - 1) upper.pop_back();
    for (const auto& n : names)
        if (n.dos == upper) return &n;
    for (const auto& n : names)
        if (strcasecmp(n.host.c_str(), typed.c_str()) == 0) return &n;
    return nullptr;
}

std::string fcb_pattern(const std::string& pattern) {
    if (pattern == "." || pattern == "..") return fcb_of_name(pattern);
    std::string out;
    size_t pos = parse_field(pattern, 0, k_stem_max, out);
    if (pos < pattern.size() && pattern[pos] == '.') ++pos;
    parse_field(pattern.substr(pos), 0, k_ext_max, out);
    return out;
}

bool fcb_matches(const std::string& pattern_fcb, const std::string& dos_name) {
    std::string name = fcb_of_name(dos_name);
    for (size_t i = 0; i < 11; ++i) {
        if (pattern_fcb[i] == '?') continue;
        if (pattern_fcb[i] != name[i]) return false;
    }
    return true;
}

}  // namespace pc
