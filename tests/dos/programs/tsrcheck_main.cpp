// TSRCHECK.EXE: what the DOS tests of the resident driver need besides a
// client.
//   TSRCHECK FREE      prints the largest free memory block, in paragraphs
//                      (DOS function 48h with BX = FFFFh)
//   TSRCHECK HOOK NN   hooks interrupt NN (hex) with a handler that goes on
//                      to the one before it, and stays resident
//   TSRCHECK BUSY N    makes N driver calls while DOS says it is busy
//                      (InDOS set), and ends
//   TSRCHECK VECTORS   prints vectors 1Bh, 23h and 24h
//   TSRCHECK VECTORS NN ...  prints vectors NN (hex), then both PICs' masks
//   TSRCHECK DMA N     says whether DMA channel N's count moves over a
//                      few timer ticks (a transfer running) or stays
#include <stdlib.h>
#include <string.h>

#include "dos/quavox/ports.h"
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

void show_vector(machine::Machine& m, int vector) {
    machine::FarPtr p = machine::get_vector(m, vector);
    machine::console_print(m, "%02X %04x:%04x\n", vector, unsigned(p.seg), unsigned(p.off));
}

int show_break_vectors(machine::Machine& m) {
    const int vectors[] = {0x1B, 0x23, 0x24};
    for (int vector : vectors) show_vector(m, vector);
    return 0;
}

int show_vectors_and_masks(machine::Machine& m, int count, char** hex) {
    for (int i = 0; i < count; ++i) show_vector(m, int(strtol(hex[i], nullptr, 16)));
    machine::console_print(m, "PIC masks %02X %02X\n", unsigned(quavox::port_in(0x21)), unsigned(quavox::port_in(0xA1)));
    return 0;
}

uint16_t bios_ticks(machine::Machine& m) { return machine::far_read16(m, machine::FarPtr{0x0040, 0x006C}); }

// The channel's current count: its flip-flop cleared, low byte then high.
uint16_t dma_count(int channel) {
    bool wide = channel >= 4;
    int c = channel & 3;
    auto port = uint16_t(wide ? 0xC2 + 4 * c : 1 + 2 * c);
    quavox::port_out(wide ? 0xD8 : 0x0C, 0);
    uint8_t low = quavox::port_in(port);
    uint8_t high = quavox::port_in(port);
    return uint16_t(low | (high << 8));
}

// A running transfer's count moves on every few frames; the count is read
// several times over a few ticks, as a transfer may wrap back to the
// value first read.
int show_dma(machine::Machine& m, int channel) {
    constexpr int k_ticks = 4;
    uint16_t first = dma_count(channel);
    bool moves = false;
    for (int i = 0; i < k_ticks && !moves; ++i) {
        uint16_t start = bios_ticks(m);
        while (bios_ticks(m) == start) {
        }
        moves = dma_count(channel) != first;
    }
    machine::console_print(m, "DMA %d count %s\n", channel, moves ? "moves" : "stays");
    return 0;
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc == 2 && strcmp(argv[1], "FREE") == 0) return largest_free_block(m);
    if (argc == 3 && strcmp(argv[1], "HOOK") == 0) return hook(m, int(strtol(argv[2], nullptr, 16)));
    if (argc == 3 && strcmp(argv[1], "BUSY") == 0) return calls_while_busy(m, int(strtol(argv[2], nullptr, 10)));
    if (argc == 2 && strcmp(argv[1], "VECTORS") == 0) return show_break_vectors(m);
    if (argc > 2 && strcmp(argv[1], "VECTORS") == 0) return show_vectors_and_masks(m, argc - 2, argv + 2);
    if (argc == 3 && strcmp(argv[1], "DMA") == 0) return show_dma(m, int(strtol(argv[2], nullptr, 10)));
    machine::console_write(m, "usage: tsrcheck FREE | HOOK NN | BUSY N | VECTORS [NN ...] | DMA N\n");
    return 2;
}
