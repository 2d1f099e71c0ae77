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
        if (d.key != pc::k_key_none) keys.push_back(d.key);
        bytes.erase(0, d.used);
    }
    return keys;
}

constexpr int x(int scan) { return pc::extended_key(scan); }

TEST(KeyDecoder, SequencesGiveDosCodes) {
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\r", {13}}, {"\n", {13}}, {"\r\n", {13}}, {"\x1b", {27}}, {"\x7f", {8}}, {"\b", {8}}, {"\t", {9}},
        {"a", {'a'}}, {"+", {'+'}}, {"\x03", {3}}, {"\x1c", {pc::k_key_ctrl_break}},
        {"\x1bOP", {x(59)}}, {"\x1bOQ", {x(60)}}, {"\x1bOR", {x(61)}}, {"\x1bOS", {x(62)}},
        {"\x1b[11~", {x(59)}}, {"\x1b[15~", {x(63)}}, {"\x1b[17~", {x(64)}}, {"\x1b[21~", {x(68)}},
        {"\x1b[[A", {x(59)}}, {"\x1b[[E", {x(63)}},  // the Linux console
        {"\x1b[H", {x(71)}}, {"\x1bOH", {x(71)}}, {"\x1b[1~", {x(71)}}, {"\x1b[7~", {x(71)}},
        {"\x1b[A", {x(72)}}, {"\x1bOA", {x(72)}},
        {"\x1b[5~", {x(73)}}, {"\x1b[D", {x(75)}}, {"\x1b[E", {x(76)}}, {"\x1bOE", {x(76)}}, {"\x1b[G", {x(76)}},
        {"\x1b[C", {x(77)}}, {"\x1b[F", {x(79)}}, {"\x1b[4~", {x(79)}}, {"\x1b[B", {x(80)}}, {"\x1b[6~", {x(81)}},
        {"\x1b[2~", {x(82)}}, {"\x1b[3~", {x(83)}},
        {"\x1bOk", {'+'}}, {"\x1bOm", {'-'}}, {"\x1bOM", {13}},  // keypad in application mode
        {"\xc3\xa9", {130}}, {"\xe2\x94\x80", {0xC4}},           // UTF-8 to code page 437
        {"\x1b[99~", {}}, {"\x1b[200~", {}}, {"\xe4\xb8\xad", {}},  // nothing a DOS program knows
        {"\x1b[Ax", {x(72), 'x'}}, {"\x1b\x1b", {27, 27}}, {"\x1b!", {27, '!'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
    EXPECT_EQ(decode_all(std::string(1, '\0')), std::vector<int>{x(3)});  // Ctrl-@, as the PC gives Ctrl-2
}

// Esc sent at once with another byte is what terminals send for Alt and
// that key; the PC gives the extended key of the key's scan code for it.
TEST(KeyDecoder, AltKeysGiveThePcsExtendedCodes) {
    struct Case {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b" "f", {x(33)}}, {"\x1b" "F", {x(33)}}, {"\x1bx", {x(45)}}, {"\x1bq", {x(16)}},
        {"\x1bm", {x(50)}}, {"\x1b" "1", {x(120)}}, {"\x1b" "0", {x(129)}}, {"\x1b=", {x(131)}},
        {"\x1b\r", {x(28)}}, {"\x1b\x7f", {x(14)}},
        {"\x1bxq", {x(45), 'q'}},  // only the byte right after the Esc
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
        {"\x1b[1;5S", {x(97)}}, {"\x1b[14;5~", {x(97)}}, {"\x1b[14^", {x(97)}}, {"\x1bO5S", {x(97)}},  // Ctrl-F4
        {"\x1b[1;2P", {x(84)}}, {"\x1b[21;2~", {x(93)}}, {"\x1b[15;3~", {x(108)}}, {"\x1b[24;5~", {x(138)}},
        {"\x1b[23;2~", {x(135)}},
        {"\x1b[1;5D", {x(115)}}, {"\x1b[1;5C", {x(116)}}, {"\x1b[1;5A", {x(141)}}, {"\x1b[5;5~", {x(132)}},
        {"\x1b[1;3A", {x(152)}}, {"\x1b[3;3~", {x(163)}},
        {"\x1b[1;2A", {x(72)}}, {"\x1b[1;7D", {x(115)}},  // Shift leaves cursor keys; Ctrl wins over Alt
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
    EXPECT_EQ(esc.key, 27);
    // Esc and [ or O with nothing after are what Alt+[ and Alt+O send; a
    // sequence cut off after its parameters is no key, and no typing either.
    EXPECT_EQ(decode_all("\x1b["), (std::vector<int>{x(26)}));
    EXPECT_EQ(decode_all("\x1bO"), (std::vector<int>{x(24)}));
    EXPECT_EQ(decode_all("\x1b[1;5"), std::vector<int>{});
    EXPECT_EQ(decode_all("\x1b[[") , std::vector<int>{});
    // A complete sequence needs no waiting.
    host::DecodedKey up = host::decode_key("\x1b[A", false);
    EXPECT_EQ(up.used, 3u);
    EXPECT_EQ(up.key, pc::extended_key(machine::k_scan_up));
}

}  // namespace
