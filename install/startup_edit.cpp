// Which line of CONFIG.SYS or AUTOEXEC.BAT an earlier installation left
// behind: the first line naming the product that is not a setting, a
// directory change, a remark or the search path. Those stay, since the user
// may rely on them; the load line itself is written anew at the end.
#include "install/install.h"

namespace install {

namespace {

bool begins_with(const char* content, long n, long start, const char* keyword) {
    for (long k = 0; keyword[k]; ++k) {
        if (start + k >= n || upper(content[start + k]) != keyword[k]) return false;
    }
    return true;
}

bool is_removable(const char* content, long n, long start, int config) {
    if (config && begins_with(content, n, start, "DEVICE")) return true;
    static const char* const kept[] = {"SET", "CD", "REM", "PATH"};
    for (const char* keyword : kept)
        if (begins_with(content, n, start, keyword)) return false;
    return true;
}

long line_start_before(const char* content, long at) {
    while (at > 0 && !is_line_end(content[at - 1])) --at;
    return at;
}

}  // namespace

int find_removable_line(const char* content, long n, int config, long* start, long* end) {
    long from = 0;
    for (;;) {
        int found = find_keyword("QUAVOX", content + from, int(n - from));
        if (found < 0) return 0;
        long at = from + found;
        long line = line_start_before(content, at);
        if (!is_removable(content, n, line, config)) {
            from = at + 1;
            continue;
        }
        long stop = at;
        while (stop < n && !is_line_end(content[stop])) ++stop;
        // The empty lines after it go too, so that no gap is left.
        while (stop < n && is_line_end(content[stop])) ++stop;
        *start = line;
        *end = stop;
        return 1;
    }
}

}  // namespace install
