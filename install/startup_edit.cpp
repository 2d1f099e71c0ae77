// Which line of CONFIG.SYS or AUTOEXEC.BAT an earlier installation left
// behind: the first line naming the product that is not a setting, a
// directory change, a remark or the search path. Those stay, since the user
// may rely on them; the load line itself is written anew at the end.
#include <cstring>

#include "install/install.h"

namespace install {

namespace {

// The keyword search looks at the far text through a near window of this size.
constexpr long k_window_bytes = 512;

bool begins_with(const FarText& text, long start, const char* keyword) {
    for (long k = 0; keyword[k]; ++k) {
        if (start + k >= text.size || upper(far_text_byte(text, start + k)) != keyword[k]) return false;
    }
    return true;
}

bool is_removable(const FarText& text, long start, int config) {
    if (config && begins_with(text, start, "DEVICE")) return true;
    static const char* const kept[] = {"SET", "CD", "REM", "PATH"};
    for (const char* keyword : kept)
        if (begins_with(text, start, keyword)) return false;
    return true;
}

long line_start_before(const FarText& text, long at) {
    while (at > 0 && !is_line_end(far_text_byte(text, at - 1))) --at;
    return at;
}

// The first match of keyword at from or after it; -1 when there is none.
// Windows overlap by the keyword's length less one, so a match across the
// edge of one is whole in the next.
long find_far_keyword(const FarText& text, const char* keyword, long from) {
    long overlap = long(std::strlen(keyword)) - 1;
    char window[k_window_bytes];
    while (from < text.size) {
        long n = text.size - from < k_window_bytes ? text.size - from : k_window_bytes;
        machine::far_read_block(*text.machine, far_text_at(text, from), window, uint16_t(n));
        int found = find_keyword(keyword, window, int(n));
        if (found >= 0) return from + found;
        if (from + n >= text.size) return -1;
        from += n - overlap;
    }
    return -1;
}

}  // namespace

char far_text_byte(const FarText& text, long at) {
    return char(machine::far_read8(*text.machine, far_text_at(text, at)));
}

int find_removable_line(const FarText& text, int config, long* start, long* end) {
    long from = 0;
    for (;;) {
        long at = find_far_keyword(text, "QUAVOX", from);
        if (at < 0) return 0;
        long line = line_start_before(text, at);
        if (!is_removable(text, line, config)) {
            from = at + 1;
            continue;
        }
        long stop = at;
        while (stop < text.size && !is_line_end(far_text_byte(text, stop))) ++stop;
        // The empty lines after it go too, so that no gap is left.
        while (stop < text.size && is_line_end(far_text_byte(text, stop))) ++stop;
        *start = line;
        *end = stop;
        return 1;
    }
}

}  // namespace install
