/*
 * Formats one driver call, or the count of lost ones, as a line of text in the caller's buffer.
 * The function in AH picks the form: a bare name, a far pointer in hex, a name with one or two
 * decimal values, or raw register bytes for anything unknown. All of it goes through a small
 * appender that cuts at the buffer's end, so the formatting code needs no length checks of its
 * own.
 */
#include "soundunit/core/trace_text.h"

#include "soundunit/core/layout.h"

namespace soundunit {

namespace {

// Text into a buffer that stays ended by a 0. Kept out of line: the
// resident driver carries this code in the bytes it keeps.
struct Line {
    char* out;
    size_t room;
    size_t used = 0;

    [[gnu::noinline]] void add(char c) {
        // One place is kept for the ending 0, so a room of 32 takes 31 characters. Once full, used
        // stands still, and the length returned is that of the cut text.
        if (used + 1 < room) out[used++] = c;
        if (room > 0) out[used] = 0;
    }
    [[gnu::noinline]] void add(const char* s) {
        while (*s) add(*s++);
    }
    [[gnu::noinline]] void decimal(uint32_t v) {
        // Ten digits are enough for the largest 32-bit value, 4294967295. They come out lowest
        // first and are added in reverse; the do loop gives 0 its one digit.
        char digits[10];
        int n = 0;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) add(digits[--n]);
    }
    [[gnu::noinline]] void hex(uint32_t v, int digits) {
        while (digits-- > 0) add("0123456789ABCDEF"[(v >> (4 * digits)) & 0xF]);
    }
    // "name a" or "name a b"
    void named(const char* name, int a, int b = -1) {
        add(name);
        add(' ');
        decimal(uint32_t(a));
        // A negative b means there is no second value; a real BL is 0..255 and can't be mistaken
        // for it.
        if (b < 0) return;
        add(' ');
        decimal(uint32_t(b));
    }
};

const char* name_of(uint8_t function) {
    switch (function) {
        case k_fn_set_level: return "set_level";
        case k_fn_enable_output: return "enable_output";
        case k_fn_set_timer: return "set_timer";
        case k_fn_start_voice: return "start_voice";
        case k_fn_stop_voice: return "stop_voice";
        case k_fn_voice_control: return "voice_control";
        case k_fn_set_repeat: return "set_repeat";
        default: return nullptr;
    }
}

// The functions named with their voice or value and, where it means
// something, BL.
bool takes_bl(uint8_t function) {
    return function == k_fn_start_voice || function == k_fn_voice_control || function == k_fn_set_repeat;
}

}  // namespace

size_t trace_text(const machine::Regs& r, char* out, size_t room) {
    Line line{out, room};
    if (r.ah() == k_fn_stop_all) {
        line.add("stop_all");
    } else if (r.ah() == k_fn_set_sound) {
        line.add("set_sound ");
        line.hex(r.dx, 4);
        line.add(':');
        line.hex(r.bx, 4);
    } else if (const char* name = name_of(r.ah())) {
        line.named(name, r.al(), takes_bl(r.ah()) ? r.bl() : -1);
    } else {
        const uint8_t bytes[4] = {r.ah(), r.al(), r.bl(), r.bh()};
        line.add("call");
        for (uint8_t b : bytes) {
            line.add(' ');
            line.hex(b, 2);
        }
    }
    return line.used;
}

size_t trace_lost_text(uint32_t lost, char* out, size_t room) {
    Line line{out, room};
    line.add("... ");
    line.decimal(lost);
    line.add(lost == 1 ? " call lost" : " calls lost");
    line.add(": the trace buffer was full");
    return line.used;
}

}  // namespace soundunit
