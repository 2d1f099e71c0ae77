// Runs in DOSBox: prints what the runtime made of the command line and of
// DOS memory, so that the DOS tests can hold it against what they expect.
// "rtcheck args ..." lists the arguments; "rtcheck memory" shows that DOS
// memory blocks serve the program after start-up gave memory back;
// "rtcheck exit N" ends with exit code N; "rtcheck heap" allocates until
// the heap is exhausted through operator new.
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

#include "dosrt/realmode/target.h"

namespace {

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    dosrt::write_stdout(text);
}

int show_arguments(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) print("[%s]\r\n", argv[i]);
    print("%d\r\n", argc - 2);
    return 0;
}

// 48h for a large block, then 49h: only possible once 4Ah gave memory back.
int show_memory() {
    dosrt::IntRegs r;
    r.ax = 0x4800;
    r.bx = 0x4000;  // 256 KB
    dosrt_int21(&r);
    if (r.flags & dosrt::k_carry_flag) {
        print("allocation failed, largest %u paragraphs\r\n", unsigned(r.bx));
        return 1;
    }
    uint16_t segment = r.ax;
    dosrt::far_write16(segment, 0xFFFE, 0xA55A);
    unsigned back = dosrt::far_read16(segment, 0xFFFE);
    dosrt::IntRegs f;
    f.ax = 0x4900;
    f.es = segment;
    dosrt_int21(&f);
    print("block %s %s\r\n", back == 0xA55A ? "holds" : "lost", (f.flags & dosrt::k_carry_flag) ? "kept" : "freed");
    return 0;
}

int exhaust_heap() {
    unsigned long total = 0;
    for (;;) {
        char* p = new char[1024];
        p[0] = 1;
        total += 1024;
        if (total > 70000) {
            print("heap without end\r\n");
            return 1;
        }
    }
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    if (argc < 2) {
        print("usage: rtcheck args|memory|exit N|heap|format\r\n");
        return 2;
    }
    if (strcmp(argv[1], "args") == 0) return show_arguments(argc, argv);
    if (strcmp(argv[1], "memory") == 0) return show_memory();
    if (strcmp(argv[1], "exit") == 0 && argc > 2) return atoi(argv[2]);
    if (strcmp(argv[1], "heap") == 0) return exhaust_heap();
    if (strcmp(argv[1], "format") == 0) {
        print("%5d|%-5d|%05d|%x|%X|%lu|%ld|%c|%-4s|%4s|\r\n", 42, -7, -42, 0xBEEFu, 0xABCu, 4000000000ul, -2000000000l, 'q',
              "ab", "cd");
        return 0;
    }
    print("unknown: %s\r\n", argv[1]);
    return 2;
}
