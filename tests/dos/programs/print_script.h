#pragma once
// Text-mode standard output, the same on both machines: the DOS tests run
// this in DOSBox (PRINTCK.EXE) and on the emulated PC and compare what it
// prints. Line feeds go out as CR LF, a CR of the program's own stays, a
// byte written as it is stays as it is, and a formatted text longer than
// the C library's buffers comes out whole.
#include "machine/machine.h"

namespace print_script {

constexpr int k_long_bytes = 1500;
constexpr int k_edge_bytes = 127;  // then a line feed: a CR LF just where an output buffer fills

// Lines of 59 letters, each with its line feed.
inline const char* long_text() {
    static char text[k_long_bytes + 1];
    for (int i = 0; i < k_long_bytes; ++i) text[i] = i % 60 == 59 ? '\n' : char('a' + i % 26);
    return text;
}

inline void run(machine::Machine& m) {
    machine::console_print(m, "start %d\n", 1);
    machine::console_print(m, "%s|%d\n", long_text(), k_long_bytes);
    static char edge[k_edge_bytes + 2];
    for (int i = 0; i < k_edge_bytes; ++i) edge[i] = 'x';
    edge[k_edge_bytes] = '\n';
    machine::console_write(m, edge);
    machine::console_write(m, "own CR\r\nlone CR\rend\n");
    machine::console_write_char(m, 'c');
    machine::console_write_char(m, '\n');
    machine::console_print(m, "done\n");
}

}  // namespace print_script
