#pragma once
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// The freestanding runtime of the DOS build: plain C++ that needs no
// operating system. The DOS build exports these under the C library's names
// (target/libc.cpp); on the host they keep their own names, so that tests
// can hold each one against the host's C library.
namespace dosrt {

// Memory and strings, with the C library's contracts.
void* mem_copy(void* dest, const void* src, size_t n);
void* mem_move(void* dest, const void* src, size_t n);
void* mem_set(void* dest, int c, size_t n);
int mem_compare(const void* a, const void* b, size_t n);
const void* mem_find(const void* p, int c, size_t n);
size_t str_length(const char* s);
char* str_copy(char* dest, const char* src);
char* str_copy_n(char* dest, const char* src, size_t n);
char* str_append(char* dest, const char* src);
char* str_append_n(char* dest, const char* src, size_t n);
int str_compare(const char* a, const char* b);
int str_compare_n(const char* a, const char* b, size_t n);
const char* str_find_char(const char* s, int c);
const char* str_find_last_char(const char* s, int c);
const char* str_find(const char* haystack, const char* needle);

// Character classes of the "C" locale; EOF (-1) belongs to none.
int is_digit(int c);
int is_alpha(int c);
int is_alnum(int c);
int is_space(int c);
int is_upper(int c);
int is_lower(int c);
int is_print(int c);
int is_xdigit(int c);
int to_upper(int c);
int to_lower(int c);

// Numbers from text, as strtol and strtoul read them (base 0, 2 to 36).
long to_long(const char* s, char** end, int base);
unsigned long to_unsigned_long(const char* s, char** end, int base);

// vsnprintf for the conversions the programs use: %s %c %d %i %u %x %X %%,
// with the l length modifier, a width (or *), the - and 0 flags, and a
// precision for %s and the integers. Gives the length the whole text would
// have; writes at most size - 1 characters and a terminator.
int format(char* out, size_t size, const char* fmt, va_list args);

// A first-fit heap over one region of memory, with neighbours merged on
// release. Blocks are aligned to 8 bytes; a failed request gives null.
struct Heap {
    unsigned char* start = nullptr;
    size_t bytes = 0;
};
void heap_init(Heap& heap, void* region, size_t bytes);
void* heap_allocate(Heap& heap, size_t bytes);
void heap_release(Heap& heap, void* p);
// Null (and p untouched) when the block cannot grow; null p allocates.
void* heap_reallocate(Heap& heap, void* p, size_t bytes);
// The largest block that could be allocated now.
size_t heap_largest_free(const Heap& heap);

// The argument list of a DOS command tail, as a DOS C compiler's start-up
// splits it: blanks and tabs separate, double quotes group (and are
// dropped), the tail ends at its length or at a CR. The words are copied
// into storage (tail length + 1 bytes are always enough) and argv gets at
// most max_args of them, then a null. Gives the number of words kept.
int split_command_tail(const char* tail, size_t length, char* storage, char** argv, int max_args);

}  // namespace dosrt
