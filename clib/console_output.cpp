// The C library's standard output in text mode, once for both machines:
// each LF goes out as CR LF, through a small buffer, to the machine's
// standard output.
#include <stdarg.h>
#include <stdio.h>

#include "clib/machine_parts.h"
#include "machine/console.h"
#include "machine/stdio.h"

namespace machine {

namespace {

constexpr int k_out_bytes = 128;  // a DOS write for this many bytes of output
constexpr int k_print_bytes = 512;

}  // namespace

void console_write(Machine& machine, const char* text) {
    char out[k_out_bytes];
    int n = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (n + 2 > k_out_bytes) {  // room for a CR LF, kept together
            clib::write_standard_output(machine, out, n);
            n = 0;
        }
        if (*p == '\n') out[n++] = '\r';
        out[n++] = *p;
    }
    if (n > 0) clib::write_standard_output(machine, out, n);
}

// A text that fits is formatted on the stack; a longer one in a block of
// the program's heap as long as the text, so that nothing is cut. Only when
// the heap has no room for it does the text end at the stack's bytes.
void console_print(Machine& machine, const char* format, ...) {
    char text[k_print_bytes];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length >= k_print_bytes) {
        size_t bytes = size_t(length) + 1;
        char* whole = static_cast<char*>(machine::malloc(machine, bytes));
        if (whole) {
            vsnprintf(whole, bytes, format, again);
            console_write(machine, whole);
            machine::free(machine, whole);
            va_end(again);
            return;
        }
    }
    va_end(again);
    if (length > 0) console_write(machine, text);
}

}  // namespace machine
