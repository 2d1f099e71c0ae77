#include "pc/cpu.h"

#include "machine/memory.h"
#include "pc/machine.h"

namespace pc {

void Cpu::load_flags(uint16_t value) {
    // Bit 1 always reads 1; bits 3 and 5 always 0.
    value = uint16_t((value | 0x0002) & ~0x0028);
    switch (class_) {
    case CpuClass::i8088:
        value |= 0xF000;  // the 8086 family cannot clear bits 12 to 15
        break;
    case CpuClass::i286:
        value &= 0x0FFF;  // real mode keeps IOPL and NT at 0
        break;
    case CpuClass::i386:
        value &= 0x7FFF;  // bit 15 is reserved and reads 0
        break;
    }
    flags_ = value;
}

}  // namespace pc

namespace machine {

uint16_t read_flags(Machine& m) { return m.cpu().read_flags(); }
void load_flags(Machine& m, uint16_t value) { m.cpu().load_flags(value); }

}  // namespace machine
