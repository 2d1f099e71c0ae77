/*
 * Checks, from one table, how split_words cuts text at any of a set of separator characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/words.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitWords, DroppedOrKeptEmptyWords) {
    // With empty words kept, there is one word more than there are separators: "1,,3" gives three,
    // and an empty text gives one empty word. With them dropped, runs of separators and those at
    // either end leave nothing behind.
    struct Case {
        const char* text;
        std::string_view separators;
        pc::EmptyWords empty;
        Words words;
    } cases[] = {
        {"  LPT1\tIRQ7\r\nVOICES4  ", pc::k_blanks, pc::EmptyWords::dropped, {"LPT1", "IRQ7", "VOICES4"}},
        {"", pc::k_blanks, pc::EmptyWords::dropped, {}},
        {" \t ", pc::k_blanks, pc::EmptyWords::dropped, {}},
        {"\\SOUNDS//DRUMS\\", pc::k_path_separators, pc::EmptyWords::dropped, {"SOUNDS", "DRUMS"}},
        {"1,,3", ",", pc::EmptyWords::kept, {"1", "", "3"}},
        {"ro,", ",", pc::EmptyWords::kept, {"ro", ""}},
        {"", ",", pc::EmptyWords::kept, {""}},
        {"free=5", ",", pc::EmptyWords::kept, {"free=5"}},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::split_words(c.text, c.separators, c.empty), c.words) << '"' << c.text << '"';
}

}  // namespace
