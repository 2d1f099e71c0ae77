// strtol and strtoul of the runtime against the host's.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "dosrt/dosrt.h"

namespace {

// The same text reads differently by base: "0xg" in base 16 is 0 and stops at the x, but in base
// 36 it is a whole number, 33 * 36 + 16 = 1204. The long digit strings test the limits, where the
// C functions clamp the value.
const char* const k_numbers[] = {
    "0",      "16",      "  -42x", "+7",    "abc",   "",        "-",      "0x1F",    "0X",     "0xg",
    "017",    "09",      "z",      "Zz",    "\t\n 5", "-0",     "1e3",    "ffff",    "101",    " +",
    "99999999999999999999999", "-99999999999999999999999", "18446744073709551615", "9223372036854775807",
    "-9223372036854775808", "-9223372036854775809", "4294967296", "-1",
};

TEST(DosrtNumbers, ReadLikeStrtolAndStrtoul) {
    for (const char* text : k_numbers) {
        for (int base : {0, 2, 8, 10, 16, 36}) {
            SCOPED_TRACE(std::string("\"") + text + "\" base " + std::to_string(base));
            char* mine_end = nullptr;
            char* theirs_end = nullptr;
            EXPECT_EQ(dosrt::to_long(text, &mine_end, base), std::strtol(text, &theirs_end, base));
            // Both ends point into the same text, so equal pointers mean the same number of
            // characters was taken.
            EXPECT_EQ(mine_end, theirs_end);
            EXPECT_EQ(dosrt::to_unsigned_long(text, &mine_end, base), std::strtoul(text, &theirs_end, base));
            EXPECT_EQ(mine_end, theirs_end);
        }
    }
}

// Bases 1 and 37 lie just outside 2 to 36. The results are fixed here rather than taken from the
// host, and the second call also passes no end pointer.
TEST(DosrtNumbers, BadBaseReadsNothing) {
    char* end = nullptr;
    const char* text = "12";
    EXPECT_EQ(dosrt::to_long(text, &end, 1), 0);
    EXPECT_EQ(end, text);
    EXPECT_EQ(dosrt::to_long(text, nullptr, 37), 0);
}

}  // namespace
