#pragma once
#include <string>

namespace host {

// A value as typed, for a message: its control characters spelt out (\n,
// \x1b), so that the message stays one line and sends the terminal no escapes.
std::string printable(const std::string& text);

}  // namespace host
