#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/keys.h"
#include "pc/frontend.h"

namespace {

std::vector<int> decode_all(std::string bytes) {
    std::vector<int> keys;
    while (!bytes.empty()) {
        host::DecodedKey d = host::decode_key(bytes, true);
        if (d.used == 0) break;
        for (int i = 0; i < d.count; ++i) keys.push_back(d.keys[i]);
        bytes.erase(0, d.used);
    }
    return keys;
}

constexpr int X = machine::k_key_extended;

TEST(KeyDecoder, SequencesGiveDosCodes) {
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\r", {13}}, {"\n", {13}}, {"\r\n", {13}}, {"\x1b", {27}}, {"\x7f", {8}}, {"\b", {8}}, {"\t", {9}},
        {"a", {'a'}}, {"+", {'+'}}, {"\x03", {3}}, {"\x1c", {pc::k_key_ctrl_break}},
        {"\x1bOP", {X, 59}}, {"\x1bOQ", {X, 60}}, {"\x1bOR", {X, 61}}, {"\x1bOS", {X, 62}},
        {"\x1b[11~", {X, 59}}, {"\x1b[15~", {X, 63}}, {"\x1b[17~", {X, 64}}, {"\x1b[21~", {X, 68}},
        {"\x1b[[A", {X, 59}}, {"\x1b[[E", {X, 63}},  // the Linux console
        {"\x1b[H", {X, 71}}, {"\x1bOH", {X, 71}}, {"\x1b[1~", {X, 71}}, {"\x1b[7~", {X, 71}},
        {"\x1b[A", {X, 72}}, {"\x1bOA", {X, 72}},
        {"\x1b[5~", {X, 73}}, {"\x1b[D", {X, 75}}, {"\x1b[E", {X, 76}}, {"\x1bOE", {X, 76}}, {"\x1b[G", {X, 76}},
        {"\x1b[C", {X, 77}}, {"\x1b[F", {X, 79}}, {"\x1b[4~", {X, 79}}, {"\x1b[B", {X, 80}}, {"\x1b[6~", {X, 81}},
        {"\x1b[2~", {X, 82}}, {"\x1b[3~", {X, 83}},
        {"\x1bOk", {'+'}}, {"\x1bOm", {'-'}}, {"\x1bOM", {13}},  // keypad in application mode
        {"\xc3\xa9", {130}}, {"\xe2\x94\x80", {0xC4}},           // UTF-8 to code page 437
        {"\x1b[99~", {}}, {"\x1b[200~", {}}, {"\xe4\xb8\xad", {}},  // nothing a DOS program knows
        {"\x1b[Ax", {X, 72, 'x'}}, {"\x1b\x1b", {27, 27}}, {"\x1b!", {27, '!'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
}

// Esc sent at once with another byte is what terminals send for Alt and
// that key; the PC gives 0 and the key's scan code for it.
TEST(KeyDecoder, AltKeysGiveThePcsExtendedCodes) {
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b" "f", {X, 33}}, {"\x1b" "F", {X, 33}}, {"\x1bx", {X, 45}}, {"\x1bq", {X, 16}},
        {"\x1bm", {X, 50}}, {"\x1b" "1", {X, 120}}, {"\x1b" "0", {X, 129}}, {"\x1b=", {X, 131}},
        {"\x1b\r", {X, 28}}, {"\x1b\x7f", {X, 14}},
        {"\x1bxq", {X, 45, 'q'}},  // only the byte right after the Esc
    };
    for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
}

// xterm's modifier parameter and rxvt's ^ become the PC's Shift, Ctrl and
// Alt codes of function and cursor keys.
TEST(KeyDecoder, ModifiedKeysGiveThePcsCodes) {
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[1;5S", {X, 97}}, {"\x1b[14;5~", {X, 97}}, {"\x1b[14^", {X, 97}}, {"\x1bO5S", {X, 97}},  // Ctrl-F4
        {"\x1b[1;2P", {X, 84}}, {"\x1b[21;2~", {X, 93}}, {"\x1b[15;3~", {X, 108}}, {"\x1b[24;5~", {X, 138}},
        {"\x1b[23;2~", {X, 135}},
        {"\x1b[1;5D", {X, 115}}, {"\x1b[1;5C", {X, 116}}, {"\x1b[1;5A", {X, 141}}, {"\x1b[5;5~", {X, 132}},
        {"\x1b[1;3A", {X, 152}}, {"\x1b[3;3~", {X, 163}},
        {"\x1b[1;2A", {X, 72}}, {"\x1b[1;7D", {X, 115}},  // Shift leaves cursor keys; Ctrl wins over Alt
    };
    for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
}

// A modifier far too long to mean anything is still one sequence, read as
// the other form reads it (the digits once overflowed an int).
TEST(KeyDecoder, AnOverlongModifierIsOneSequence) {
    std::string digits(30, '9');
    std::vector<int> ss3 = decode_all("\x1bO" + digits + "P");
    EXPECT_EQ(ss3, decode_all("\x1b[1;" + digits + "P"));
    EXPECT_LE(ss3.size(), 2u);
}

TEST(KeyDecoder, EscAloneWaitsForTheRestOfASequence) {
    const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3"};
    for (const char* p : prefixes) {
        EXPECT_EQ(host::decode_key(p, false).used, 0u) << testing::PrintToString(p);
    }
    // Once the delay has passed, a lone Esc is Esc; so is the Esc of a cut-off sequence.
    host::DecodedKey esc = host::decode_key("\x1b", true);
    EXPECT_EQ(esc.used, 1u);
    ASSERT_EQ(esc.count, 1);
    EXPECT_EQ(esc.keys[0], 27);
    // Esc and [ or O with nothing after are what Alt+[ and Alt+O send; a
    // sequence cut off after its parameters is no key, and no typing either.
    EXPECT_EQ(decode_all("\x1b["), (std::vector<int>{X, 26}));
    EXPECT_EQ(decode_all("\x1bO"), (std::vector<int>{X, 24}));
    EXPECT_EQ(decode_all("\x1b[1;5"), std::vector<int>{});
    EXPECT_EQ(decode_all("\x1b[[") , std::vector<int>{});
    // A complete sequence needs no waiting.
    host::DecodedKey up = host::decode_key("\x1b[A", false);
    EXPECT_EQ(up.used, 3u);
    EXPECT_EQ(up.keys[1], machine::k_scan_up);
}

}  // namespace
