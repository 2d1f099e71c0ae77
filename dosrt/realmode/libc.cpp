// The C library's names for the runtime's functions: what the program
// sources and libstdc++'s headers call. No system header is included, so
// that each definition is ours alone.
#include "dosrt/dosrt.h"

namespace dosrt {
// One heap serves the four allocation functions below. Until start-up gives it its region its size
// is 0, and a request gives null.
extern Heap g_heap;
}

using namespace dosrt;

extern "C" {

void* memcpy(void* d, const void* s, size_t n) { return mem_copy(d, s, n); }
void* memmove(void* d, const void* s, size_t n) { return mem_move(d, s, n); }
void* memset(void* d, int c, size_t n) { return mem_set(d, c, n); }
int memcmp(const void* a, const void* b, size_t n) { return mem_compare(a, b, n); }
void* memchr(const void* p, int c, size_t n) { return const_cast<void*>(mem_find(p, c, n)); }
size_t strlen(const char* s) { return str_length(s); }
char* strcpy(char* d, const char* s) { return str_copy(d, s); }
char* strncpy(char* d, const char* s, size_t n) { return str_copy_n(d, s, n); }
char* strcat(char* d, const char* s) { return str_append(d, s); }
char* strncat(char* d, const char* s, size_t n) { return str_append_n(d, s, n); }
int strcmp(const char* a, const char* b) { return str_compare(a, b); }
int strncmp(const char* a, const char* b, size_t n) { return str_compare_n(a, b, n); }
char* strchr(const char* s, int c) { return const_cast<char*>(str_find_char(s, c)); }
char* strrchr(const char* s, int c) { return const_cast<char*>(str_find_last_char(s, c)); }
char* strstr(const char* h, const char* n) { return const_cast<char*>(str_find(h, n)); }

// The class tests compare ranges and index no table, so a negative char is allowed: isalpha(-28)
// gives 0.
int isdigit(int c) { return is_digit(c); }
int isalpha(int c) { return is_alpha(c); }
int isalnum(int c) { return is_alnum(c); }
int isspace(int c) { return is_space(c); }
int isupper(int c) { return is_upper(c); }
int islower(int c) { return is_lower(c); }
int isprint(int c) { return is_print(c); }
int isxdigit(int c) { return is_xdigit(c); }
int toupper(int c) { return to_upper(c); }
int tolower(int c) { return to_lower(c); }

int abs(int v) { return v < 0 ? -v : v; }
long labs(long v) { return v < 0 ? -v : v; }
long strtol(const char* s, char** end, int base) { return to_long(s, end, base); }
unsigned long strtoul(const char* s, char** end, int base) { return to_unsigned_long(s, end, base); }
// Base 10 is fixed, so a leading 0 does not mean octal: "010" gives 10. Text without digits gives
// 0.
int atoi(const char* s) { return int(to_long(s, nullptr, 10)); }
long atol(const char* s) { return to_long(s, nullptr, 10); }

int vsnprintf(char* out, size_t size, const char* fmt, va_list args) { return format(out, size, fmt, args); }
int snprintf(char* out, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // n counts the whole text, so n >= size tells the caller that out was cut short.
    int n = format(out, size, fmt, args);
    va_end(args);
    return n;
}

void* malloc(size_t bytes) { return heap_allocate(g_heap, bytes); }
void free(void* p) { heap_release(g_heap, p); }
// Growth copies into a new block and releases p; when none fits, p stays valid. Size 0 releases a
// non-null p and gives null.
void* realloc(void* p, size_t bytes) { return heap_reallocate(g_heap, p, bytes); }
void* calloc(size_t count, size_t bytes) {
    // Stops a product that would wrap into too small a block: with a 32-bit size_t, 65536 * 65536
    // becomes 0. A bytes of 0 must not reach the division.
    if (bytes != 0 && count > size_t(-1) / bytes) return nullptr;
    void* p = heap_allocate(g_heap, count * bytes);
    // Released blocks come back with their old contents, so the clearing is needed.
    if (p) mem_set(p, 0, count * bytes);
    return p;
}

}
