#pragma once
#include <cstddef>
#include <string_view>

// What a terminal sends for a key press, turned into the DOS key codes a
// program reads (pc/keys.h).
namespace host {

constexpr int k_esc_delay_ms = 25;  // how long an Esc waits for the rest of a sequence

struct DecodedKey {
    size_t used = 0;     // bytes taken; 0: the bytes may be the start of a longer sequence
    int keys[2] = {0, 0};
    int count = 0;       // 0: the bytes meant nothing for a DOS program (an unknown sequence)
};

// Decodes the key at the front of `bytes`. With `final` false, a prefix
// that more bytes could complete (a lone Esc, half a sequence, part of a
// UTF-8 character) gives used == 0; call again with `final` true once the
// Esc delay has passed with nothing more, and it counts as typed so far.
DecodedKey decode_key(std::string_view bytes, bool final);

}  // namespace host
