// vsnprintf for what the programs print: %s %c %d %i %u %x %X %%, the l
// length, width, precision, and the - and 0 flags.
#include "dosrt/dosrt.h"

namespace dosrt {
namespace {

// Counts each character but stores just those that fit, so format can report the full length after
// the buffer has filled.
struct Sink {
    char* out;
    size_t size;
    size_t count = 0;  // what the whole text needs, written or not

    void put(char c) {
        // Keeps the last byte for the terminator: with size 4, indexes 0 to 2 are written. Adding
        // to count, rather than subtracting from size, keeps size 0 from wrapping.
        if (count + 1 < size) out[count] = c;
        ++count;
    }
    void repeat(char c, int n) {
        for (int i = 0; i < n; ++i) put(c);
    }
};

struct Conversion {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // none
    bool is_long = false;
};

// Moves the caller's pointer past the digits. With no digit it gives 0, so a missing width means
// no padding and "%.s" means precision 0.
int read_number(const char*& f) {
    int n = 0;
    while (is_digit(*f)) n = n * 10 + (*f++ - '0');
    return n;
}

// Text padded to the width; 0 pads only numbers.
void put_padded(Sink& sink, const Conversion& conv, const char* text, int length) {
    int pad = conv.width > length ? conv.width - length : 0;
    if (!conv.left) sink.repeat(' ', pad);
    for (int i = 0; i < length; ++i) sink.put(text[i]);
    if (conv.left) sink.repeat(' ', pad);
}

// Digits are taken lowest first into buffer and put out backwards. Example: "%05d" with -42 has n
// = 2, length 3 and pad 2; the pad turns into zeros, giving -0042.
void put_number(Sink& sink, const Conversion& conv, unsigned long value, bool negative, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Callers pass base 10 or 16, so even a 64-bit value needs no more than 20 digits.
    char buffer[24];
    int n = 0;
    for (; value != 0; value /= base) buffer[n++] = digits[value % base];
    // Zero leaves the digit loop with n = 0, and the default minimum of 1 supplies its "0". An
    // explicit precision of 0 prints no digit for it.
    int min_digits = conv.precision >= 0 ? conv.precision : 1;
    int zeros = min_digits > n ? min_digits - n : 0;
    int length = n + zeros + (negative ? 1 : 0);
    int pad = conv.width > length ? conv.width - length : 0;
    // The 0 flag fills the width with zeros after the sign, unless a
    // precision or - says otherwise.
    if (conv.zero && !conv.left && conv.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!conv.left) sink.repeat(' ', pad);
    if (negative) sink.put('-');
    sink.repeat('0', zeros);
    while (n > 0) sink.put(buffer[--n]);
    if (conv.left) sink.repeat(' ', pad);
}

void put_signed(Sink& sink, const Conversion& conv, long value) {
    bool negative = value < 0;
    // Negated as unsigned, so that the most negative value stays exact.
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    put_number(sink, conv, magnitude, negative, 10, false);
}

}  // namespace

int format(char* out, size_t size, const char* fmt, va_list args) {
    Sink sink{out, size};
    for (const char* f = fmt; *f != 0; ++f) {
        if (*f != '%') {
            sink.put(*f);
            continue;
        }
        const char* start = f++;
        Conversion conv;
        // Flags come before the width, so in "%010d" the first 0 is a flag and the 10 is left for
        // read_number.
        for (;; ++f) {
            if (*f == '-') {
                conv.left = true;
            } else if (*f == '0') {
                conv.zero = true;
            } else {
                break;
            }
        }
        if (*f == '*') {
            conv.width = va_arg(args, int);
            ++f;
            // A negative width taken from the arguments means left-aligned in its absolute value:
            // -6 acts as "%-6".
            if (conv.width < 0) {
                conv.left = true;
                conv.width = -conv.width;
            }
        } else {
            conv.width = read_number(f);
        }
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                conv.precision = va_arg(args, int);
                ++f;
                // A negative precision from the arguments counts as none given, which also lets
                // the 0 flag work again.
                if (conv.precision < 0) conv.precision = -1;
            } else {
                conv.precision = read_number(f);
            }
        }
        if (*f == 'l') {
            conv.is_long = true;
            ++f;
        }
        switch (*f) {
        case 'd':
        case 'i':
            // Arguments carry no type of their own, so the l modifier decides how many bytes are
            // fetched; a wrong choice would also spoil the arguments after it.
            put_signed(sink, conv, conv.is_long ? va_arg(args, long) : va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X': {
            unsigned long v = conv.is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            put_number(sink, conv, v, false, *f == 'u' ? 10u : 16u, *f == 'X');
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            put_padded(sink, conv, &c, 1);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr) s = "(null)";
            int length = 0;
            while (s[length] != 0 && (conv.precision < 0 || length < conv.precision)) ++length;
            put_padded(sink, conv, s, length);
            break;
        }
        case '%':
            sink.put('%');
            break;
        default:
            // Not a conversion of ours: the text stays as written.
            for (const char* c = start; c <= f && *c != 0; ++c) sink.put(*c);
            // The format ended inside a conversion, as in "50%". Stepping back lets the loop's ++f
            // land on the terminator instead of beyond it.
            if (*f == 0) --f;
            break;
        }
    }
    // Cut text ends at the last byte: 10 characters into size 5 put the terminator at out[4]. Size
    // 0 writes nothing, so out may then be null.
    if (size > 0) out[sink.count < size ? sink.count : size - 1] = 0;
    return static_cast<int>(sink.count);
}

}  // namespace dosrt
