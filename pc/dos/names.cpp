// Host names as DOS shows them: upper-case 8.3, with a stable alias for a
// name that does not fit; and DOS's wildcard matching on those names.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "pc/dos/state.h"

namespace pc {

namespace {

constexpr size_t k_stem_max = 8;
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

char upper_char(unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// What each byte is in a name: a name character, and a lower-case letter.
// Asked of every character of every name in a folder: a table, made once.
constexpr uint8_t k_kind_name = 1, k_kind_lower = 2;
constexpr std::array<uint8_t, 256> k_char_kinds = [] {
    std::array<uint8_t, 256> t{};
    for (int ch = '0'; ch <= '9'; ++ch) t[size_t(ch)] = k_kind_name;
    for (int ch = 'A'; ch <= 'Z'; ++ch) {
        t[size_t(ch)] = k_kind_name;
        t[size_t(ch - 'A' + 'a')] = k_kind_name | k_kind_lower;
    }
    for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p) t[static_cast<unsigned char>(*p)] = k_kind_name;
    return t;
}();

// Appends the name characters of text[from, to), upper-cased, at most max
// of them; gives the new length of out.
size_t append_cleaned(std::string_view text, size_t from, size_t to, size_t max, char* out, size_t len) {
    for (size_t i = from, taken = 0; i < to && taken < max; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!is_dos_name_char(c)) continue;
        out[len++] = upper_char(c);
        ++taken;
    }
    return len;
}

// The extension of an alias, from text[from, end) after "." in out. One that
// fits is kept. One that does not is cut to its first and last characters
// around a '~', so that "song.qv12" does not turn into a ".QV1" that a
// search for sound files would take. Gives the new length of out; nothing
// is added when no name character is left.
size_t append_alias_extension(std::string_view text, size_t from, char* out, size_t len) {
    size_t n = text.size() - from;
    bool fits = n > 0 && n <= k_ext_max;
    for (size_t i = from; fits && i < text.size(); ++i)
        fits = is_dos_name_char(static_cast<unsigned char>(text[i]));
    size_t first = std::string::npos, last = 0;
    for (size_t i = from; !fits && i < text.size(); ++i) {
        if (!is_dos_name_char(static_cast<unsigned char>(text[i]))) continue;
        if (first == std::string::npos) first = i;
        last = i;
    }
    if (!fits && first == std::string::npos) return len;
    out[len++] = '.';
    if (fits) return append_cleaned(text, from, text.size(), k_ext_max, out, len);
    out[len++] = upper_char(static_cast<unsigned char>(text[first]));
    out[len++] = '~';
    if (last != first) out[len++] = upper_char(static_cast<unsigned char>(text[last]));
    return len;
}

// Names already in upper case win a shared 8.3 name over other spellings,
// and any name that fits wins over an alias. Asked of every name of every
// folder read: one pass, the same answer as fits_8_3 and a look for lower
// case.
int name_priority(const std::string& host) {
    size_t n = host.size();
    if (n > k_stem_max + 1 + k_ext_max) return 2;
    size_t dot = std::string::npos;
    uint8_t all = k_kind_name, any = 0;  // the kinds every character has, and any has
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(host[i]);
        if (c == '.') {
            if (dot != std::string::npos) return 2;  // a second dot is no name character
            dot = i;
            continue;
        }
        all &= k_char_kinds[c];
        any |= k_char_kinds[c];
    }
    if (!(all & k_kind_name)) return 2;
    size_t stem = std::min(dot, n);
    if (stem == 0 || stem > k_stem_max) return 2;
    if (dot != std::string::npos && (dot + 1 == n || n - dot - 1 > k_ext_max)) return 2;
    return any & k_kind_lower ? 1 : 0;
}

// The first bytes of a name as a number that orders as the names do,
// shorter names first (no name holds a zero byte).
uint64_t leading_bytes(const std::string& name, size_t count) {
    uint64_t head = 0;
    for (size_t b = 0; b < count && b < name.size(); ++b)
        head |= uint64_t(static_cast<unsigned char>(name[b])) << (56 - 8 * b);
    return head;
}

// Whether a comes before b in a folder's order of claims on 8.3 names.
bool claims_first(const std::string& a, const std::string& b) {
    int pa = name_priority(a), pb = name_priority(b);
    return pa != pb ? pa < pb : a < b;
}

// The eleven characters of name and extension, blank-filled.
void fcb_fields(const std::string& dos_name, char out[11]) {
    std::memset(out, ' ', 11);
    if (dos_name == "." || dos_name == "..") {
        std::memcpy(out, dos_name.data(), dos_name.size());
        return;
    }
    size_t dot = dos_name.find('.');
    size_t stem = std::min(dot, dos_name.size());
    for (size_t i = 0; i < stem && i < k_stem_max; ++i) out[i] = dos_name[i];
    if (dot == std::string::npos) return;
    for (size_t i = 0; dot + 1 + i < dos_name.size() && i < k_ext_max; ++i) out[k_stem_max + i] = dos_name[dot + 1 + i];
}

std::string fcb_of_name(const std::string& dos_name) {
    char fields[11];
    fcb_fields(dos_name, fields);
    return std::string(fields, 11);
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

AliasFrame alias_frame(std::string_view host_name) {
    AliasFrame f;
    size_t start = host_name.find_first_not_of('.');  // a dot-file's name is what follows its dot
    if (start == std::string::npos) start = host_name.size();
    size_t dot = host_name.rfind('.');
    if (dot != std::string::npos && dot < start) dot = std::string::npos;
    f.prefix_len = append_cleaned(host_name, start, std::min(dot, host_name.size()), k_alias_prefix_max, f.prefix, 0);
    if (dot != std::string::npos) f.ext_len = append_alias_extension(host_name, dot + 1, f.ext, 0);
    return f;
}

bool is_dos_name_char(unsigned char c) { return k_char_kinds[c] & k_kind_name; }

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

bool fits_8_3(const std::string& name) {
    size_t dot = name.find('.');
    size_t stem = std::min(dot, name.size());
    if (stem == 0 || stem > k_stem_max) return false;
    if (dot != std::string::npos && (dot + 1 == name.size() || name.size() - dot - 1 > k_ext_max)) return false;
    // A second dot is no name character, so it is refused here too.
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !is_dos_name_char(static_cast<unsigned char>(name[i]))) return false;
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
    // Made in place: a folder of long names makes one for each.
    AliasFrame frame = alias_frame(host_name);
    char out[k_alias_prefix_max + 1 + k_alias_hash_digits + 1 + k_ext_max];
    std::memcpy(out, frame.prefix, frame.prefix_len);
    size_t len = frame.prefix_len;
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint64_t h = name_hash(host_name, salt);
    out[len++] = '~';
    for (int i = 0; i < k_alias_hash_digits; ++i) {
        out[len++] = digits[h % 36];
        h /= 36;
    }
    std::memcpy(out + len, frame.ext, frame.ext_len);
    return std::string(out, len + frame.ext_len);
}

std::vector<FolderName> list_folder_names(const std::filesystem::path& folder) {
    return list_folder_names(*host_folder_storage(folder.string()), folder);
}

namespace {

// The shown names a folder's listing has given so far: a table of views
// into the listing (open addressing), as a node per name cost more than
// the rest of a name's listing. No shown name is empty, so an empty view
// marks a free slot.
class TakenNames {
public:
    explicit TakenNames(size_t names) {
        size_t size = 1;
        while (size < 2 * names) size *= 2;
        if (names > 0) slots_.resize(size);
    }
    // Takes name unless it is taken already (then false). At most as many
    // names as the table was made for.
    bool take(std::string_view name) {
        size_t mask = slots_.size() - 1;
        for (size_t i = first_slot(name, mask);; i = (i + 1) & mask) {
            if (slots_[i].empty()) {
                slots_[i] = name;
                return true;
            }
            if (slots_[i] == name) return false;
        }
    }

private:
    // A shown name is at most twelve bytes: two words, mixed.
    static size_t first_slot(std::string_view name, size_t mask) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, name.data(), std::min<size_t>(name.size(), 8));
        if (name.size() > 8) std::memcpy(&b, name.data() + 8, std::min<size_t>(name.size() - 8, 8));
        uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ name.size();
        for (size_t i = 16; i < name.size(); ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 1099511628211ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return size_t(h ^ (h >> 32)) & mask;
    }
    std::vector<std::string_view> slots_;
};

}  // namespace

namespace {

// The names of a folder (or of those of its entries that could meet) with
// the 8.3 name each claims, in the order of the shown names.
std::vector<FolderName> claim_names(std::vector<std::string> hosts, const ShownNames* shown) {
    // The names shown before, for the entries that are still there.
    std::vector<const std::string*> shown_before;
    if (shown && !shown->empty()) {
        shown_before.assign(hosts.size(), nullptr);
        for (size_t i = 0; i < hosts.size(); ++i) shown_before[i] = shown->dos_of(hosts[i]);
    }
    auto shown_as = [&shown_before](size_t i) { return shown_before.empty() ? nullptr : shown_before[i]; };
    // The names claim their 8.3 names in order: by priority, then by host
    // name. Small keys are sorted, not the names: the priority and the
    // name's first bytes decide most comparisons without a string compare.
    struct Claim {
        uint64_t head;  // the priority in the top byte, then seven bytes of the name
        uint32_t index;
    };
    std::vector<Claim> order(hosts.size());
    std::vector<uint8_t> priority(hosts.size());
    bool all_plain = true;
    for (size_t i = 0; i < hosts.size(); ++i) {
        priority[i] = uint8_t(name_priority(hosts[i]));
        all_plain = all_plain && priority[i] == 0 && !shown_as(i);
        order[i] = Claim{(uint64_t(priority[i]) << 56) | (leading_bytes(hosts[i], 7) >> 8), uint32_t(i)};
    }
    std::sort(order.begin(), order.end(), [&](const Claim& a, const Claim& b) {
        if (a.head != b.head) return a.head < b.head;
        return hosts[a.index] < hosts[b.index];
    });

    std::vector<FolderName> out;
    out.reserve(hosts.size());  // never grows: the taken names point into it
    // Host names are unique, so names that are already upper-case 8.3 never
    // meet; only a folder with other names checks what is taken.
    TakenNames taken(all_plain ? 0 : hosts.size());
    // Names shown before are claimed first (they are unique, as they came
    // from one listing), then the others in their order.
    std::vector<bool> claimed(shown_before.empty() ? 0 : hosts.size());
    for (const Claim& claim : order) {
        uint32_t i = claim.index;
        if (!shown_as(i)) continue;
        out.push_back(FolderName{std::move(hosts[i]), *shown_as(i)});
        claimed[i] = taken.take(out.back().dos);
        if (claimed[i]) continue;
        hosts[i] = std::move(out.back().host);
        out.pop_back();
    }
    for (const Claim& claim : order) {
        uint32_t i = claim.index;
        if (!claimed.empty() && claimed[i]) continue;
        std::string& host = hosts[i];
        std::string dos = priority[i] == 0 ? host : priority[i] == 1 ? upper_ascii(host) : alias_for(host, 0);
        out.push_back(FolderName{std::move(host), std::move(dos)});
        // The table keeps a view of the name in its place in the listing.
        FolderName& name = out.back();
        if (!all_plain)
            for (int salt = priority[i] < 2 ? 0 : 1; !taken.take(name.dos); ++salt) name.dos = alias_for(name.host, salt);
    }
    // Names that all show as themselves are in that order already.
    if (all_plain) return out;
    auto by_dos = [](const FolderName& a, const FolderName& b) { return a.dos < b.dos; };
    if (std::is_sorted(out.begin(), out.end(), by_dos)) return out;
    // Keys again, not the names, are sorted: a shown name is at most twelve
    // bytes, so its first eight nearly always decide.
    for (size_t i = 0; i < out.size(); ++i) order[i] = Claim{leading_bytes(out[i].dos, 8), uint32_t(i)};
    std::sort(order.begin(), order.end(), [&](const Claim& a, const Claim& b) {
        if (a.head != b.head) return a.head < b.head;
        return out[a.index].dos < out[b.index].dos;
    });
    std::vector<FolderName> in_order;
    in_order.reserve(out.size());
    for (const Claim& c : order) in_order.push_back(std::move(out[c.index]));
    return in_order;
}

// Whether a shown name (upper case) is an alias in the frame: its stem the
// frame's prefix, '~' and four characters, then the frame's extension.
bool in_frame(std::string_view dos, const AliasFrame& f) {
    constexpr size_t digits = k_alias_hash_digits;
    if (dos.size() != f.prefix_len + 1 + digits + f.ext_len) return false;
    if (dos.compare(0, f.prefix_len, f.prefix, f.prefix_len) != 0 || dos[f.prefix_len] != '~') return false;
    return dos.compare(f.prefix_len + 1 + digits, f.ext_len, f.ext, f.ext_len) == 0;
}

// Whether a shown name has an alias's shape in any frame: '~' fifth from
// the end of its stem.
bool alias_shaped(std::string_view dos) {
    constexpr size_t digits = k_alias_hash_digits;
    size_t stem = std::min(dos.find('.'), dos.size());
    return stem > digits && dos[stem - 1 - digits] == '~';
}

// The entries of a folder that could hold the 8.3 name of `host` (its
// own in upper case, when it fits) or one of its aliases when its turn to
// claim comes: its other spellings are of its frame too. An alias
// comes from a name in its own frame, from a host name already of its
// shape, or from a shown name; any other entry's names are outside the
// frame and leave its claims as they are. Seen one name at a time, only
// these kept.
struct FrameMembers {
    const std::string* host;
    AliasFrame frame;
    std::vector<std::string_view> shown_in_frame;  // host names shown with an alias in the frame
    std::vector<std::string> members;
    // The first bytes of the names that may be in the frame: any but a letter
    // or digit other than the prefix's first, which would be its own first
    // name character.
    DriveStorage::FirstBytes first_bytes{};
    bool host_seen = false;
    bool undecided = false;  // a member may lose its own name to another frame's alias: list the folder
};

void see_member(void* context, const char* name) {
    auto& f = *static_cast<FrameMembers*>(context);
    std::string_view n(name);
    bool shown = std::find(f.shown_in_frame.begin(), f.shown_in_frame.end(), n) != f.shown_in_frame.end();
    std::string host(n);
    if (host == *f.host) f.host_seen = true;
    AliasFrame own = alias_frame(n);
    bool same_frame = own.prefix_len == f.frame.prefix_len && own.ext_len == f.frame.ext_len &&
                      std::memcmp(own.prefix, f.frame.prefix, own.prefix_len) == 0 &&
                      std::memcmp(own.ext, f.frame.ext, own.ext_len) == 0;
    bool fits = name_priority(host) < 2;
    std::string upper = fits ? upper_ascii(host) : std::string();
    bool upper_in_frame = fits && in_frame(upper, f.frame);
    if (!same_frame && !upper_in_frame && !shown) return;
    // Its own name taken by another frame's alias would send it to this
    // frame's: that other frame is not followed here.
    if (same_frame && fits && !upper_in_frame && alias_shaped(upper)) f.undecided = true;
    f.members.push_back(std::move(host));
}

}  // namespace

std::vector<FolderName> list_folder_names(const DriveStorage& storage, const std::filesystem::path& folder,
                                          const ShownNames* shown) {
    return claim_names(storage.names(folder), shown);
}

bool shown_name_in_folder(const DriveStorage& storage, const std::filesystem::path& folder, const std::string& host,
                          const ShownNames* shown, std::string& dos) {
    FrameMembers f;
    f.host = &host;
    f.frame = alias_frame(host);
    for (int c = 0; c < 256; ++c) {
        bool letter_or_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        f.first_bytes[size_t(c)] = f.frame.prefix_len == 0 || !letter_or_digit || upper_char(uint8_t(c)) == f.frame.prefix[0];
    }
    // An entry shown with an alias in the frame is looked at whatever it begins with.
    if (shown)
        for (const FolderName& n : shown->pairs())
            if (in_frame(n.dos, f.frame)) {
                f.shown_in_frame.push_back(n.host);
                f.first_bytes[static_cast<unsigned char>(n.host[0])] = true;
            }
    storage.each_name(folder, f.first_bytes, see_member, &f);
    if (!f.host_seen || f.undecided) return false;
    for (const FolderName& n : claim_names(std::move(f.members), shown)) {
        if (n.host != host) continue;
        // A name shown for an entry gone since is the listing's to give up.
        if (shown && shown->host_of(n.dos)) return false;
        dos = n.dos;
        return true;
    }
    return false;
}

namespace {

const FolderName* find_shown(const std::vector<FolderName>& names, const std::string& dos) {
    auto at = std::lower_bound(names.begin(), names.end(), dos,
                               [](const FolderName& n, const std::string& d) { return n.dos < d; });
    return at != names.end() && at->dos == dos ? &*at : nullptr;
}

}  // namespace

const FolderName* find_name(const std::vector<FolderName>& names, const std::string& typed) {
    // A host spelled in upper-case 8.3 shows as itself, and any other
    // spelling of such a name fits 8.3 too and shows as it unless that
    // host is there: one look in the shown order answers.
    if (name_priority(typed) == 0) return find_shown(names, typed);
    for (const auto& n : names)
        if (n.host == typed) return &n;
    std::string upper = upper_ascii(typed);
    // DOS takes "NAME." as NAME with an empty extension.
    if (upper.size() > 1 && upper.back() == '.' && upper.find('.') == upper.size() - 1) upper.pop_back();
    if (const FolderName* shown = find_shown(names, upper)) return shown;
    // Of several spellings in other cases, the one first in the order of claims.
    const FolderName* first = nullptr;
    for (const auto& n : names)
        if (strcasecmp(n.host.c_str(), typed.c_str()) == 0 && (!first || claims_first(n.host, first->host))) first = &n;
    return first;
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
    // Asked of every name a search looks at: the name's fields are taken
    // from it in place, not laid out first.
    size_t n = dos_name.size();
    const char* d = dos_name.data();
    if (n <= 2 && n > 0 && d[0] == '.' && (n == 1 || d[1] == '.')) {
        char name[11];
        fcb_fields(dos_name, name);
        for (size_t i = 0; i < 11; ++i)
            if (pattern_fcb[i] != '?' && pattern_fcb[i] != name[i]) return false;
        return true;
    }
    const void* at = std::memchr(d, '.', n);
    size_t dot = at ? size_t(static_cast<const char*>(at) - d) : n;
    // A '?' takes any character: the name's is looked at only elsewhere.
    for (size_t i = 0; i < k_stem_max; ++i) {
        if (pattern_fcb[i] == '?') continue;
        if (pattern_fcb[i] != (i < dot ? d[i] : ' ')) return false;
    }
    for (size_t i = 0; i < k_ext_max; ++i) {
        if (pattern_fcb[k_stem_max + i] == '?') continue;
        if (pattern_fcb[k_stem_max + i] != (dot + 1 + i < n ? d[dot + 1 + i] : ' ')) return false;
    }
    return true;
}

}  // namespace pc
