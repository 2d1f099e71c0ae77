/*
 * Checks how textrules::split_words cuts text at any of a set of separator characters, with empty
 * words dropped or kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textrules/words.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitWords, DroppedOrKeptEmptyWords) {
    struct Case {
        const char* text;
        std::string_view separators;
        // When dropped, runs of separators and those at either end count for nothing. When kept,
        // each separator ends a word, so "ro," gives two words and an empty text gives one empty
        // word.
        textrules::EmptyWords empty;
        Words words;
    } cases[] = {
        {"  LPT1\tIRQ7\r\nVOICES4  ", textrules::k_blanks, textrules::EmptyWords::dropped, {"LPT1", "IRQ7", "VOICES4"}},
        {"", textrules::k_blanks, textrules::EmptyWords::dropped, {}},
        {" \t ", textrules::k_blanks, textrules::EmptyWords::dropped, {}},
        {"\\SOUNDS//DRUMS\\", textrules::k_path_separators, textrules::EmptyWords::dropped, {"SOUNDS", "DRUMS"}},
        {"1,,3", ",", textrules::EmptyWords::kept, {"1", "", "3"}},
        {"ro,", ",", textrules::EmptyWords::kept, {"ro", ""}},
        {"", ",", textrules::EmptyWords::kept, {""}},
        {"free=5", ",", textrules::EmptyWords::kept, {"free=5"}},
    };
    for (const Case& c : cases) EXPECT_EQ(textrules::split_words(c.text, c.separators, c.empty), c.words) << '"' << c.text << '"';
}

}  // namespace
