// The end of a program: exit functions, last registered first, then DOS.
#include "dosrt/realmode/target.h"

namespace {

struct ExitFunction {
    void (*function)(void*);
    void* argument;
};
// Static objects with destructors register here; the programs have few.
constexpr int k_max_exit_functions = 32;
ExitFunction g_exit_functions[k_max_exit_functions];
int g_exit_count;

}  // namespace

extern "C" {

void* __dso_handle;

int __cxa_atexit(void (*function)(void*), void* argument, void*) {
    if (g_exit_count == k_max_exit_functions) return -1;
    g_exit_functions[g_exit_count++] = ExitFunction{function, argument};
    return 0;
}

[[noreturn]] void dosrt_exit(int code) {
    if (dosrt_before_exit) {
        auto before = dosrt_before_exit;
        dosrt_before_exit = nullptr;  // once, even if it ends the program itself
        before();
    }
    while (g_exit_count > 0) {
        ExitFunction& f = g_exit_functions[--g_exit_count];
        f.function(f.argument);
    }
    dosrt::IntRegs r;
    r.ax = uint16_t(0x4C00 | (code & 0xFF));
    dosrt_int21(&r);
    __builtin_unreachable();
}

[[noreturn]] void exit(int code) { dosrt_exit(code); }
[[noreturn]] void abort() { dosrt_exit(3); }

}
