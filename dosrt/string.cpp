// Memory and string functions: byte loops, short and plain. The programs
// move little data; clarity wins over speed here.
#include "dosrt/dosrt.h"

namespace dosrt {

// Copies upward, so a dest that starts inside the source would read bytes already overwritten;
// mem_move covers that case.
void* mem_copy(void* dest, const void* src, size_t n) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
    return dest;
}

void* mem_move(void* dest, const void* src, size_t n) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    // The direction keeps overlapping source bytes unread until they are copied. Moving 4 bytes
    // from p to p + 1 must start with the last, or the first byte would fill them all.
    if (d < s) {
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    } else {
        for (size_t i = n; i > 0; --i) d[i - 1] = s[i - 1];
    }
    return dest;
}

void* mem_set(void* dest, int c, size_t n) {
    auto* d = static_cast<unsigned char*>(dest);
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(c);
    return dest;
}

int mem_compare(const void* a, const void* b, size_t n) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned, so 0x80 ranks above 0x7F whatever the sign of char.
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

const void* mem_find(const void* p, int c, size_t n) {
    const auto* s = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == static_cast<unsigned char>(c)) return s + i;
    }
    return nullptr;
}

size_t str_length(const char* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

char* str_copy(char* dest, const char* src) {
    size_t i = 0;
    for (; src[i] != 0; ++i) dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

// As strncpy: pads with zeros up to n, and leaves no terminator when src
// has n characters or more.
char* str_copy_n(char* dest, const char* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i] != 0; ++i) dest[i] = src[i];
    for (; i < n; ++i) dest[i] = 0;
    return dest;
}

char* str_append(char* dest, const char* src) {
    str_copy(dest + str_length(dest), src);
    return dest;
}

// Takes at most n characters and then adds a terminator, unlike str_copy_n, so dest needs room for
// its own text, up to n more and one byte.
char* str_append_n(char* dest, const char* src, size_t n) {
    char* d = dest + str_length(dest);
    size_t i = 0;
    for (; i < n && src[i] != 0; ++i) d[i] = src[i];
    d[i] = 0;
    return dest;
}

int str_compare(const char* a, const char* b) {
    // The largest size_t stands for no limit; the terminator ends the comparison.
    return str_compare_n(a, b, static_cast<size_t>(-1));
}

int str_compare_n(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        // x equals y here, so both strings end together; going on would read past their
        // terminators.
        if (x == 0) break;
    }
    return 0;
}

// The terminator counts as part of the string, as strchr has it.
const char* str_find_char(const char* s, int c) {
    auto wanted = static_cast<char>(c);
    for (;; ++s) {
        if (*s == wanted) return s;
        if (*s == 0) return nullptr;
    }
}

const char* str_find_last_char(const char* s, int c) {
    auto wanted = static_cast<char>(c);
    const char* found = nullptr;
    for (;; ++s) {
        // Tested before the end check, so that searching for 0 finds the terminator itself.
        if (*s == wanted) found = s;
        if (*s == 0) return found;
    }
}

const char* str_find(const char* haystack, const char* needle) {
    size_t n = str_length(needle);
    for (; *haystack != 0; ++haystack) {
        // Near the end of haystack the comparison meets its terminator, which differs from the
        // needle's character, and stops there without reading further.
        if (str_compare_n(haystack, needle, n) == 0) return haystack;
    }
    // An empty needle matches at once in any haystack; this covers the empty haystack, which the
    // loop never enters.
    return n == 0 ? haystack : nullptr;
}

}  // namespace dosrt
