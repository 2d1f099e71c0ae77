// Character classes of the "C" locale, on ASCII: bytes from 128 up (code
// page 437's letters included) belong to no class, as there.
#include "dosrt/dosrt.h"

namespace dosrt {

int is_digit(int c) { return c >= '0' && c <= '9'; }
int is_upper(int c) { return c >= 'A' && c <= 'Z'; }
int is_lower(int c) { return c >= 'a' && c <= 'z'; }
int is_alpha(int c) { return is_upper(c) || is_lower(c); }
int is_alnum(int c) { return is_alpha(c) || is_digit(c); }
int is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int is_print(int c) { return c >= 0x20 && c < 0x7F; }
int is_xdigit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int to_upper(int c) { return is_lower(c) ? c - 'a' + 'A' : c; }
int to_lower(int c) { return is_upper(c) ? c - 'A' + 'a' : c; }

}  // namespace dosrt
