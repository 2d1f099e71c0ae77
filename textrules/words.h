#pragma once
// Text cut into words at any of a set of separator characters: path
// components, option words, comma lists.
#include <string>
#include <string_view>
#include <vector>

namespace textrules {

enum class EmptyWords { dropped, kept };

// With `dropped`, runs of separators count as one and nothing empty comes
// out ("a  b" is two words, "" none). With `kept`, every separator ends a
// word, so "a,,b" gives an empty middle word and "" one empty word: for
// lists where a missing item is an error to report.
std::vector<std::string> split_words(std::string_view text, std::string_view separators,
                                     EmptyWords empty = EmptyWords::dropped);

constexpr std::string_view k_blanks = " \t\r\n";
constexpr std::string_view k_path_separators = "\\/";

}  // namespace textrules
