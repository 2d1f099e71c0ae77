// What start-up does once start.S has the segments and the stack: memory
// back to DOS, the heap, static constructors, the argument list, the
// program, the exit.
#include "dosrt/dosrt.h"
#include "dosrt/realmode/target.h"

extern "C" {
// From the linker script.
extern unsigned char __heap_start[];
extern unsigned char __heap_end[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

uint16_t dosrt_psp_segment;
void (*dosrt_before_exit)(void);
}

namespace dosrt {
Heap g_heap;
}

namespace {

constexpr uint16_t k_tail_offset = 0x80;  // length byte, then the tail
constexpr int k_max_args = 32;
char g_tail[128];
char g_program_name[] = "";
char* g_argv[k_max_args + 2];

// DOS gave the program all free memory; it keeps the code and its one data
// segment, so that DOS memory blocks can serve what the program asks for.
int give_back_memory(uint16_t psp) {
    dosrt::IntRegs r;
    r.ax = 0x4A00;
    r.es = psp;
    r.bx = uint16_t(dosrt::data_segment() + 0x1000 - psp);
    dosrt_int21(&r);
    return (r.flags & dosrt::k_carry_flag) == 0;
}

int read_arguments(uint16_t psp) {
    size_t length = dosrt::far_read8(psp, k_tail_offset);
    if (length > 127) length = 127;
    char tail[128];
    for (size_t i = 0; i < length; ++i) tail[i] = char(dosrt::far_read8(psp, uint16_t(k_tail_offset + 1 + i)));
    // DOS keeps no program name for programs of its versions before 3; the
    // programs never read it, so argv[0] is empty.
    g_argv[0] = g_program_name;
    return 1 + dosrt::split_command_tail(tail, length, g_tail, g_argv + 1, k_max_args);
}

}  // namespace

extern "C" [[noreturn]] void dosrt_start(uint32_t psp32) {
    auto psp = uint16_t(psp32);
    dosrt_psp_segment = psp;
    if (!give_back_memory(psp)) {
        dosrt::write_stdout("Not enough memory\r\n");
        dosrt_exit(1);
    }
    dosrt::heap_init(dosrt::g_heap, __heap_start, size_t(__heap_end - __heap_start));
    for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
    int argc = read_arguments(psp);
    dosrt_exit(dosrt_program_main(argc, g_argv));
}

namespace dosrt {

void write_stdout(const char* text) {
    dosrt::IntRegs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = uint16_t(str_length(text));
    r.dx = uint16_t(reinterpret_cast<uintptr_t>(text));
    dosrt_int21(&r);
}


}  // namespace dosrt
