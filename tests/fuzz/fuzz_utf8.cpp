// Any bytes as UTF-8 from the terminal, and any bytes as code page 437 text
// for it: decoding never takes more than it was given and always moves on
// once it has the bytes a character can have; a DOS text sent to the
// terminal and typed back is the same text (without its NUL bytes, which
// show as blanks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal/cp437.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::string_view rest = bytes; !rest.empty();) {
        char32_t ch = 0;
        size_t used = host::decode_utf8(rest, ch);
        if (used > rest.size() || (used == 0 && rest.size() >= 4)) __builtin_trap();
        if (used == 0) break;
        rest.remove_prefix(used);
    }
    host::utf8_to_cp437_text(bytes);

    std::string dos_text;
    for (char c : bytes)
        if (c != 0) dos_text += c;
    if (host::utf8_to_cp437_text(host::cp437_text_to_utf8(bytes)) != dos_text) __builtin_trap();
    return 0;
}
