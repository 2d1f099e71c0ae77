// The runtime's formatted output against the host's vsnprintf, for every
// conversion, flag and width the programs use, and for cut-off output.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dosrt/dosrt.h"

namespace {

// The length is the formatter's return value, which exceeds the text kept when the buffer is too
// small.
struct Result {
    std::string text;
    int length;
};

Result mine(size_t size, const char* format, va_list args) {
    char out[128];
    // The filler makes stray writes visible: all 128 bytes are returned, so a byte changed beyond
    // the terminator or beyond size breaks the comparison.
    std::memset(out, '#', sizeof out);
    int n = dosrt::format(out, size, format, args);
    return {std::string(out, sizeof out), n};
}

Result theirs(size_t size, const char* format, va_list args) {
    char out[128];
    std::memset(out, '#', sizeof out);
    int n = std::vsnprintf(out, size, format, args);
    return {std::string(out, sizeof out), n};
}

// Both formatters, the same arguments, the same buffer size: the whole
// buffer (bytes past the terminator included) and the length must agree.
void expect_same(size_t size, const char* format, ...) {
    va_list a;
    va_list b;
    va_start(a, format);
    // The first formatter uses up its list, so the copy for the second has to be taken before
    // either runs.
    va_copy(b, a);
    Result m = mine(size, format, a);
    Result t = theirs(size, format, b);
    va_end(a);
    va_end(b);
    SCOPED_TRACE(std::string("format \"") + format + "\" size " + std::to_string(size));
    EXPECT_EQ(m.length, t.length);
    EXPECT_EQ(m.text, t.text);
}

TEST(DosrtFormat, IntegersMatchTheCLibrary) {
    for (int v : {0, 1, -1, 7, 42, -42, 12345, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(v);
        // INT_MIN takes 11 characters in each of the ten conversions, 119 with the bars, so this
        // line is also cut to 99 characters and a terminator. For 0, %.0d prints nothing.
        expect_same(100, "%d|%i|%5d|%-5d|%05d|%-05d|%1d|%.3d|%8.3d|%.0d", v, v, v, v, v, v, v, v, v, v);
        expect_same(100, "%u|%x|%X|%08x|%-6X|%3u|%.4x", unsigned(v), unsigned(v), unsigned(v), unsigned(v),
                    unsigned(v), unsigned(v), unsigned(v));
        // A negative width from the arguments means left-justified: -4 acts like %-4d.
        expect_same(100, "%*d|%-*d|%*d|%.*d", 6, v, 4, v, -4, v, 2, v);
    }
    for (long v : {0L, -1L, 2000000000L, -2000000000L, LONG_MAX, LONG_MIN}) {
        SCOPED_TRACE(v);
        expect_same(100, "%ld|%9ld|%-9ld|%07ld|%lu|%lx|%lX", v, v, v, v, static_cast<unsigned long>(v),
                    static_cast<unsigned long>(v), static_cast<unsigned long>(v));
    }
}

TEST(DosrtFormat, TextAndCharactersMatchTheCLibrary) {
    for (const char* s : {"", "a", "C:\\QUAVOX", "exactly twelve"}) {
        SCOPED_TRACE(s);
        // The longest text has 14 characters, so %12s neither pads nor cuts it, while %6.2s keeps
        // two characters and pads them to six.
        expect_same(100, "[%s][%12s][%-12s][%.3s][%6.2s][%-*s]", s, s, s, s, s, 7, s);
    }
    for (int c : {int('a'), int(' '), int('\\'), 0x7F}) {
        expect_same(100, "[%c][%3c][%-3c]", c, c, c);
    }
    expect_same(100, "100%% %s", "sure");
    expect_same(100, "no conversions at all\n");
}

TEST(DosrtFormat, CutOffOutputKeepsTheFullLength) {
    // The full text is 11 characters and needs 12 bytes, so each size here cuts it. Size 0 may
    // write nothing, size 1 only the terminator, and 11 loses just the final 5.
    for (size_t size : {0u, 1u, 2u, 5u, 9u, 10u, 11u}) {
        expect_same(size, "%s=%5d", "level", 15);
    }
}

}  // namespace
