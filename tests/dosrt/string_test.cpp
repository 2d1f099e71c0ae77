// The runtime's memory, string and character functions against the host's
// C library: same inputs, same results.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "dosrt/dosrt.h"

namespace {

// The C library promises only the sign of a comparison, not its size, so both results are reduced
// to -1, 0 or 1 first.
int sign(int v) { return (v > 0) - (v < 0); }

// The text with bytes above 0x7F must sort after the plain letters, which holds only if characters
// are compared as unsigned.
const char* const k_texts[] = {"", "a", "abc", "abd", "ab", "C:\\QUAVOX\\FILE.DAT", "\x80\xff high", "aaa", "b"};

TEST(DosrtStrings, CompareAndLengthMatchTheCLibrary) {
    for (const char* a : k_texts) {
        EXPECT_EQ(dosrt::str_length(a), std::strlen(a)) << a;
        for (const char* b : k_texts) {
            SCOPED_TRACE(std::string(a) + " / " + b);
            EXPECT_EQ(sign(dosrt::str_compare(a, b)), sign(std::strcmp(a, b)));
            // 40 is longer than any of the texts, so the comparison has to stop at the terminator
            // by itself.
            for (size_t n : {0u, 1u, 2u, 3u, 40u}) {
                EXPECT_EQ(sign(dosrt::str_compare_n(a, b, n)), sign(std::strncmp(a, b, n))) << n;
                // A memory comparison does not stop at a terminator, so the count is limited to
                // the shorter text and its terminator. For "ab" and "abc" with n = 40 that gives
                // 3, and the last byte compared is 0 against c.
                size_t m = std::min(n, std::min(std::strlen(a), std::strlen(b)) + 1);
                EXPECT_EQ(sign(dosrt::mem_compare(a, b, m)), sign(std::memcmp(a, b, m))) << m;
            }
        }
    }
}

TEST(DosrtStrings, SearchesMatchTheCLibrary) {
    const char* text = "C:\\QUAVOX\\SOUNDS.DAT";
    // Searching for 0 must find the terminator. The dot, the T and the terminator lie beyond the
    // first 8 bytes, so mem_find must miss them.
    for (int c : {int('\\'), int('Q'), int('.'), int('z'), 0, int('T')}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(dosrt::str_find_char(text, c), std::strchr(text, c));
        EXPECT_EQ(dosrt::str_find_last_char(text, c), std::strrchr(text, c));
        EXPECT_EQ(dosrt::mem_find(text, c, 8), std::memchr(text, c, 8));
    }
    // An empty needle matches at the start, and "DATA" agrees with the text's last three
    // characters but must fail at the terminator.
    for (const char* needle : {"", "QUAVOX", "DAT", "DATA", "C:", "\\S"}) {
        EXPECT_EQ(dosrt::str_find(text, needle), std::strstr(text, needle)) << needle;
    }
    EXPECT_EQ(dosrt::str_find("", ""), std::strstr("", ""));
}

TEST(DosrtStrings, CopiesMatchTheCLibrary) {
    struct Case {
        const char* dest;
        const char* src;
        size_t n;
    };
    // For str_copy_n, "abc" with n = 2 leaves no terminator, while n = 5 fills the rest with
    // zeros. str_append_n ends its text with a terminator in both cases.
    const Case cases[] = {{"", "abc", 2}, {"xy", "abc", 5}, {"xy", "", 3}, {"long text", "ab", 2}, {"q", "abcdef", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dest) + " + " + c.src);
        char mine[32];
        char theirs[32];
        // Each operation changes both buffers, so they are restored before the next one. The
        // filler lets the comparison of all 32 bytes catch a write past the expected end.
        auto reset = [&] {
            std::memset(mine, '#', sizeof mine);
            std::memset(theirs, '#', sizeof theirs);
            std::strcpy(mine, c.dest);
            std::strcpy(theirs, c.dest);
        };
        reset();
        EXPECT_EQ(dosrt::str_append(mine, c.src), mine);
        std::strcat(theirs, c.src);
        EXPECT_EQ(std::memcmp(mine, theirs, sizeof mine), 0);
        reset();
        dosrt::str_append_n(mine, c.src, c.n);
        std::strncat(theirs, c.src, c.n);
        EXPECT_EQ(std::memcmp(mine, theirs, sizeof mine), 0);
        reset();
        dosrt::str_copy_n(mine, c.src, c.n);
        std::strncpy(theirs, c.src, c.n);
        EXPECT_EQ(std::memcmp(mine, theirs, sizeof mine), 0);
        reset();
        dosrt::str_copy(mine, c.src);
        std::strcpy(theirs, c.src);
        EXPECT_EQ(std::memcmp(mine, theirs, sizeof mine), 0);
    }
}

// memmove in both directions, overlapping by every amount.
TEST(DosrtStrings, MoveHandlesOverlapLikeTheCLibrary) {
    // The highest index touched is 7 + 6 = 13, so the terminator at 15 survives and the arrays
    // still compare as strings. Moving from 0 to 1 with a plain forward copy would repeat the
    // first character.
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
            char mine[16] = "0123456789abcde";
            char theirs[16] = "0123456789abcde";
            dosrt::mem_move(mine + to, mine + from, 7);
            std::memmove(theirs + to, theirs + from, 7);
            EXPECT_STREQ(mine, theirs) << from << " -> " << to;
        }
    }
    char mine[8];
    char theirs[8];
    dosrt::mem_set(mine, 0x1A5, sizeof mine);  // only the low byte counts
    std::memset(theirs, 0x1A5, sizeof theirs);
    EXPECT_EQ(std::memcmp(mine, theirs, sizeof mine), 0);
}

TEST(DosrtCharacters, ClassesMatchTheCLocale) {
    // -1 is EOF, which the C functions accept besides 0 to 255. The class tests promise only
    // nonzero for true, hence the != 0, but the case conversions must match exactly.
    for (int c = -1; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(dosrt::is_digit(c) != 0, std::isdigit(c) != 0);
        EXPECT_EQ(dosrt::is_alpha(c) != 0, std::isalpha(c) != 0);
        EXPECT_EQ(dosrt::is_alnum(c) != 0, std::isalnum(c) != 0);
        EXPECT_EQ(dosrt::is_space(c) != 0, std::isspace(c) != 0);
        EXPECT_EQ(dosrt::is_upper(c) != 0, std::isupper(c) != 0);
        EXPECT_EQ(dosrt::is_lower(c) != 0, std::islower(c) != 0);
        EXPECT_EQ(dosrt::is_print(c) != 0, std::isprint(c) != 0);
        EXPECT_EQ(dosrt::is_xdigit(c) != 0, std::isxdigit(c) != 0);
        EXPECT_EQ(dosrt::to_upper(c), std::toupper(c));
        EXPECT_EQ(dosrt::to_lower(c), std::tolower(c));
    }
}

}  // namespace
