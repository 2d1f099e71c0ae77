// strtol and strtoul. Out of range, strtol gives LONG_MIN or LONG_MAX and
// strtoul ULONG_MAX, as the C library does (there is no errno here).
#include <limits.h>

#include "dosrt/dosrt.h"

namespace dosrt {
namespace {

int digit_value(char c) {
    if (is_digit(c)) return c - '0';
    if (is_lower(c)) return c - 'a' + 10;
    if (is_upper(c)) return c - 'A' + 10;
    return 99;
}

struct Parsed {
    unsigned long magnitude = 0;
    bool negative = false;
    bool overflow = false;
    const char* end = nullptr;  // the original text when no digit was read
};

Parsed parse(const char* s, int base, unsigned long limit) {
    Parsed p;
    p.end = s;
    if (base < 0 || base == 1 || base > 36) return p;
    const char* c = s;
    while (is_space(*c)) ++c;
    if (*c == '+' || *c == '-') p.negative = *c++ == '-';
    bool hex_prefix = c[0] == '0' && (c[1] == 'x' || c[1] == 'X') && digit_value(c[2]) < 16;
    if ((base == 0 || base == 16) && hex_prefix) {
        c += 2;
        base = 16;
    } else if (base == 0) {
        base = c[0] == '0' ? 8 : 10;
    }
    auto ubase = static_cast<unsigned long>(base);
    const char* first = c;
    for (; digit_value(*c) < base; ++c) {
        auto d = static_cast<unsigned long>(digit_value(*c));
        if (p.overflow || p.magnitude > (limit - d) / ubase) {
            p.overflow = true;
            continue;
        }
        p.magnitude = p.magnitude * ubase + d;
    }
    if (c != first) p.end = c;
    return p;
}

}  // namespace

long to_long(const char* s, char** end, int base) {
    // A negative number may reach one past LONG_MAX.
    unsigned long max_positive = static_cast<unsigned long>(LONG_MAX);
    Parsed p = parse(s, base, max_positive + 1);
    if (end) *end = const_cast<char*>(p.end);
    if (p.negative) {
        if (p.overflow) return LONG_MIN;
        if (p.magnitude == max_positive + 1) return LONG_MIN;
        return -static_cast<long>(p.magnitude);
    }
    if (p.overflow || p.magnitude > max_positive) return LONG_MAX;
    return static_cast<long>(p.magnitude);
}

unsigned long to_unsigned_long(const char* s, char** end, int base) {
    Parsed p = parse(s, base, ULONG_MAX);
    if (end) *end = const_cast<char*>(p.end);
    if (p.overflow) return ULONG_MAX;
    return p.negative ? 0UL - p.magnitude : p.magnitude;
}

}  // namespace dosrt
