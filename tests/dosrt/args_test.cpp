// The argument list from a DOS command tail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dosrt/dosrt.h"

namespace {

std::vector<std::string> split(const std::string& tail, int max_args = 8) {
    // One byte more than the tail is enough: a word's terminator takes the place of a separator,
    // and the last word's takes the extra byte.
    std::vector<char> storage(tail.size() + 1, '#');
    // The extra slot holds the null that closes the list even when max_args words are found.
    std::vector<char*> argv(size_t(max_args) + 1, nullptr);
    int n = dosrt::split_command_tail(tail.data(), tail.size(), storage.data(), argv.data(), max_args);
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i) words.emplace_back(argv[size_t(i)]);
    EXPECT_EQ(argv[size_t(n)], nullptr);
    return words;
}

using Words = std::vector<std::string>;

TEST(DosrtArguments, SplitsAsADosStartUpDoes) {
    struct Case {
        std::string tail;
        Words words;
    };
    // Quotes in mid-word join their text to it, a bare pair makes an empty word, and an unclosed
    // quote runs to the end. The NUL case gives its length, or the string would stop before it.
    const Case cases[] = {
        {"", {}},
        {" 16", {"16"}},
        {"  a\tb   c ", {"a", "b", "c"}},
        {" \"two words\" x", {"two words", "x"}},
        {" a\"b c\"d", {"ab cd"}},
        {" \"\" x", {"", "x"}},
        {" \"open to the end", {"open to the end"}},
        {" a b\r c d", {"a", "b"}},  // DOS ends the tail with CR
        {std::string(" a\0b", 4), {"a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split(c.tail), c.words) << "tail [" << c.tail << "]";
    }
}

TEST(DosrtArguments, KeepsAtMostTheRoomGiven) {
    EXPECT_EQ(split(" a b c d", 2), (Words{"a", "b"}));
    // A full tail of one-letter words still fits the storage.
    std::string tail;
    // 63 pairs make 126 bytes of tail.
    for (int i = 0; i < 63; ++i) tail += " x";
    EXPECT_EQ(split(tail, 100).size(), 63u);
}

}  // namespace
