#pragma once
#include <string_view>

namespace host {

// Writes all of `bytes` to fd: a write cut short by a signal, or refused for
// now by an output left non-blocking (by another program on the same
// terminal), is taken up again once the output has room. Stops only when
// the output is gone or fails; false then.
bool write_whole(int fd, std::string_view bytes);

}  // namespace host
