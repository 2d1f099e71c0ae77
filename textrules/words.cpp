/*
 * Cuts text into words at each character found in separators.
 */
#include "textrules/words.h"

namespace textrules {

std::vector<std::string> split_words(std::string_view text, std::string_view separators, EmptyWords empty) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (separators.find(c) == std::string_view::npos) {
            word += c;
            continue;
        }
        // With empties kept, "a,,b" cut at ',' gives "a", "" and "b"; otherwise just "a" and "b".
        if (!word.empty() || empty == EmptyWords::kept) words.push_back(word);
        word.clear();
    }
    if (!word.empty() || empty == EmptyWords::kept) words.push_back(word);
    return words;
}

}  // namespace textrules
