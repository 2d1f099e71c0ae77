// Any bytes from the terminal, arriving with or without pauses: the key
// decoder must always make progress once the Esc delay has passed, never take
// more than it was given, and give the same keys whether the bytes come in
// one read or one at a time, as long as no pause splits them.
//
// Input: byte 0 says after which bytes a pause falls (bit i % 8 for the
// i-th byte); the rest is what the terminal sends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

struct Reader {
    std::string buffer;
    bool after_return = false;  // the terminal takes a line feed after a lone return as part of it
    std::vector<int> keys;
};

// Takes every key the buffer holds; with `final`, the Esc delay has passed.
void drain(Reader& r, bool final) {
    std::string& buffer = r.buffer;
    while (!buffer.empty()) {
        if (r.after_return && buffer[0] == '\n') buffer.erase(0, 1);
        r.after_return = false;
        if (buffer.empty()) return;
        host::DecodedKey d = host::decode_key(buffer, final);
        if (d.used > buffer.size()) __builtin_trap();
        if (d.used == 0) {
            if (final) __builtin_trap();  // a terminal that pauses would hang here
            return;
        }
        if (d.key != pc::k_key_none) {
            if ((d.key < 0 || d.key > 0xFFFF) && d.key != pc::k_key_ctrl_break) __builtin_trap();  // a whole key
            r.keys.push_back(d.key);
        }
        r.after_return = d.used == 1 && buffer[0] == '\r';
        buffer.erase(0, d.used);
    }
}

// The keys of `bytes` as a terminal delivers them, `chunk` bytes a read,
// with pauses where `pauses` says (none when it is 0).
std::vector<int> keys_of(const std::string& bytes, size_t chunk, uint8_t pauses) {
    Reader r;
    for (size_t i = 0; i < bytes.size(); i += chunk) {
        r.buffer.append(bytes, i, chunk);
        drain(r, false);
        if (pauses & (1u << (i % 8))) drain(r, true);
    }
    drain(r, true);
    return r.keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t pauses = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    keys_of(bytes, 1, pauses);
    if (keys_of(bytes, bytes.size() + 1, 0) != keys_of(bytes, 1, 0)) __builtin_trap();
    return 0;
}
