#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Code page 437, the PC's character set, and UTF-8, the terminal's.
namespace host {

// The character a cell shows; 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t byte);
// The byte of a character, or -1 when code page 437 has none for it.
int unicode_to_cp437(char32_t ch);

void append_utf8(std::string& out, char32_t ch);
// Decodes one character from the front of `bytes`: the number of bytes it
// takes, 0 when more bytes are needed to tell, and a replacement for a
// malformed start (one byte taken, `ch` = U+FFFD).
size_t decode_utf8(std::string_view bytes, char32_t& ch);

// Text as DOS output prints it on a terminal: line ends, tabs, backspace and
// the bell stay controls; every other byte is its glyph.
std::string cp437_text_to_utf8(std::string_view text);
// A typed line back into code page 437; characters it has no byte for are dropped.
std::string utf8_to_cp437_text(std::string_view text);

}  // namespace host
