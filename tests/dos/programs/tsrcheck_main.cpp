// TSRCHECK.EXE: what the DOS tests of the resident driver need besides a
// client.
//   TSRCHECK FREE      prints the largest free memory block, in paragraphs
//                      (DOS function 48h with BX = FFFFh)
//   TSRCHECK HOOK NN   hooks interrupt NN (hex) with a handler that goes on
//                      to the one before it, and stays resident
//   TSRCHECK BUSY N    makes N driver calls while DOS says it is busy
//                      (InDOS set), and ends
//   TSRCHECK VECTORS   prints vectors 1Bh, 23h and 24h
#include <stdlib.h>
#include <string.h>

#include "driver/driver.h"
#include "realpc/real_machine.h"

namespace {

machine::FarPtr g_previous;

void pass_on(void*, machine::Regs& r) { machine::call_handler(realpc::machine(), g_previous, r); }

int largest_free_block(machine::Machine& m) {
    dosrt::IntRegs r;
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    dosrt_int21(&r);
    machine::console_print(m, "largest free block %u paragraphs\n", unsigned(r.bx));
    return 0;
}

int hook(machine::Machine& m, int vector) {
    g_previous = machine::get_vector(m, vector);
    machine::FarPtr ours = machine::add_handler(m, pass_on, nullptr);
    machine::disable_interrupts(m);
    machine::set_vector(m, vector, ours);
    machine::enable_interrupts(m);
    // 31h keeps the code and the data segment resident.
    dosrt::IntRegs r;
    r.ax = 0x3100;
    r.dx = uint16_t(dosrt::data_segment() + 0x1000 - dosrt_psp_segment);
    dosrt_int21(&r);
    return 1;
}

int calls_while_busy(machine::Machine& m, int count) {
    driver::DriverInfo info;
    if (!driver::find_driver(m, info)) return 1;
    dosrt::IntRegs r;
    r.ax = 0x3400;
    dosrt_int21(&r);
    machine::FarPtr in_dos{r.es, r.bx};
    machine::disable_interrupts(m);
    machine::far_write8(m, in_dos, 1);
    for (int i = 0; i < count; ++i) driver::driver_call(m, 0x01, uint8_t(i % 128), 0, 0);
    machine::far_write8(m, in_dos, 0);
    machine::enable_interrupts(m);
    return 0;
}

int show_break_vectors(machine::Machine& m) {
    const int vectors[] = {0x1B, 0x23, 0x24};
    for (int vector : vectors) {
        machine::FarPtr p = machine::get_vector(m, vector);
        machine::console_print(m, "%02X %04x:%04x\n", vector, unsigned(p.seg), unsigned(p.off));
    }
    return 0;
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc == 2 && strcmp(argv[1], "FREE") == 0) return largest_free_block(m);
    if (argc == 3 && strcmp(argv[1], "HOOK") == 0) return hook(m, int(strtol(argv[2], nullptr, 16)));
    if (argc == 3 && strcmp(argv[1], "BUSY") == 0) return calls_while_busy(m, int(strtol(argv[2], nullptr, 10)));
    if (argc == 2 && strcmp(argv[1], "VECTORS") == 0) return show_break_vectors(m);
    machine::console_write(m, "usage: tsrcheck FREE | HOOK NN | BUSY N | VECTORS\n");
    return 2;
}
