#pragma once
#include <string>

namespace host {

// A value as typed, for a message: its control characters spelt out (\n,
// \x1b), so that the message stays one line and sends the terminal no escapes.
std::string printable(const std::string& text);

// The most of a value a message quotes: a longer one is cut there, with "...".
constexpr size_t k_quoted_value_chars = 60;
std::string quoted_value(const std::string& text);

}  // namespace host
