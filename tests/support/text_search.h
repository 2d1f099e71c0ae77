#pragma once
// Looking for parts of what a program printed.
#include <string>
#include <string_view>
#include <vector>

namespace support {

// How many times PART stands in TEXT, not overlapping.
inline int count_of(std::string_view text, std::string_view part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// "" when every part occurs in text in the order given; otherwise the first
// part that does not.
inline std::string first_missing_in_order(std::string_view text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const std::string& part : parts) {
        size_t at = text.find(part, from);
        if (at == std::string_view::npos) return part;
        from = at + part.size();
    }
    return "";
}

}  // namespace support
