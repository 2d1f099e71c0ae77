#pragma once
#include <cstddef>
#include <string_view>

#include "pc/frontend.h"

// What a terminal sends for a key press, turned into the whole key the PC's
// keyboard gives for it (pc/frontend.h).
namespace host {

constexpr int k_esc_delay_ms = 25;  // how long an Esc waits for the rest of a sequence

struct DecodedKey {
    size_t used = 0;     // bytes taken; 0: the bytes may be the start of a longer sequence
    // A whole key or k_key_ctrl_break; k_key_none: the bytes meant nothing
    // for a DOS program (an unknown sequence).
    int key = pc::k_key_none;
};

// Decodes the key at the front of `bytes`. With `final` false, a prefix
// that more bytes could complete (a lone Esc, half a sequence, part of a
// UTF-8 character) gives used == 0; call again with `final` true once the
// Esc delay has passed with nothing more, and it counts as typed so far.
DecodedKey decode_key(std::string_view bytes, bool final);

}  // namespace host
