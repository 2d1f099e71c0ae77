// What C++ code needs from the runtime: the allocation operators and the
// endings that stand where libstdc++ would throw (there are no exceptions
// here). Running out of memory ends the program with the message DOS
// programs give.
#include <stdlib.h>

#include "dosrt/realmode/target.h"

namespace {

[[noreturn]] void out_of_memory() {
    dosrt::write_stdout("Not enough memory\r\n");
    dosrt_exit(1);
}

[[noreturn]] void library_fault() {
    dosrt::write_stdout("Internal error\r\n");
    dosrt_exit(3);
}

void* allocate(size_t bytes) {
    void* p = malloc(bytes);
    if (p == nullptr) out_of_memory();
    return p;
}

}  // namespace

void* operator new(size_t bytes) { return allocate(bytes); }
void* operator new[](size_t bytes) { return allocate(bytes); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace std {
[[noreturn]] void __throw_bad_alloc() { out_of_memory(); }
[[noreturn]] void __throw_bad_array_new_length() { out_of_memory(); }
[[noreturn]] void __throw_length_error(const char*) { out_of_memory(); }
[[noreturn]] void __throw_logic_error(const char*) { library_fault(); }
[[noreturn]] void __throw_out_of_range(const char*) { library_fault(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { library_fault(); }
[[noreturn]] void __throw_invalid_argument(const char*) { library_fault(); }
[[noreturn]] void __throw_bad_function_call() { library_fault(); }
}  // namespace std

extern "C" [[noreturn]] void __cxa_pure_virtual() { library_fault(); }
