// Far memory through FS, interrupt vectors through DOS, the flags register,
// and interrupt service routines that call C++ handlers.
#include <stddef.h>

#include "realpc/real_machine.h"

extern "C" {
// isr.S: the service routines of the handler slots, where the next entry's
// stack begins, and how many entries have not returned.
extern char realpc_isr_0[], realpc_isr_1[], realpc_isr_2[], realpc_isr_3[];
extern uint32_t realpc_isr_top;
extern uint16_t realpc_isr_depth;
extern uint16_t realpc_isr_far_answer;
void realpc_isr_dispatch(uint32_t slot, machine::Regs* regs);
}

namespace machine {

namespace {

// The interrupt stubs' record and the handlers' are the same ten words in
// the same order, so a call's registers pass between them as bytes.
static_assert(sizeof(dosrt::IntRegs) == sizeof(Regs) && offsetof(dosrt::IntRegs, es) == offsetof(Regs, es) &&
              offsetof(dosrt::IntRegs, flags) == offsetof(Regs, flags));

dosrt::IntRegs to_int_regs(const Regs& regs) {
    dosrt::IntRegs r;
    uint16_t ours = r.ds;
    __builtin_memcpy(&r, &regs, sizeof r);
    // A record that names no segment means the program's own data.
    if (r.ds == 0) r.ds = ours;
    if (r.es == 0) r.es = ours;
    return r;
}

void from_int_regs(const dosrt::IntRegs& r, Regs& regs) { __builtin_memcpy(&regs, &r, sizeof r); }

}  // namespace

}  // namespace machine

namespace realpc {

// A far call; inside a service routine, an entry that comes while it runs
// (a program DOS starts inside the call) gets its stack below this one.
HandlerReturn call_far(machine::FarPtr target, dosrt::IntRegs& r) {
    uint32_t saved_top = realpc_isr_top;
    if (realpc_isr_depth > 0) {
        uint32_t sp;
        asm volatile("movl %%esp, %0" : "=r"(sp));
        realpc_isr_top = (sp - 64) & ~3u;
    }
    int retf = dosrt_call_far((uint32_t(target.seg) << 16) | target.off, &r);
    realpc_isr_top = saved_top;
    return retf ? HandlerReturn::retf : HandlerReturn::iret;
}

}  // namespace realpc

namespace machine {

namespace {

struct HandlerSlot {
    InterruptHandler handler;
    void* context;
};
constexpr int k_handler_slots = 4;
HandlerSlot g_slots[k_handler_slots];
char* const g_slot_entries[k_handler_slots] = {realpc_isr_0, realpc_isr_1, realpc_isr_2, realpc_isr_3};

}  // namespace

uint8_t far_read8(Machine&, FarPtr p) { return dosrt::far_read8(p.seg, p.off); }
uint16_t far_read16(Machine&, FarPtr p) {
    if (p.off == 0xFFFF) return uint16_t(dosrt::far_read8(p.seg, p.off) | (dosrt::far_read8(p.seg, 0) << 8));
    return dosrt::far_read16(p.seg, p.off);
}
FarPtr far_read_far(Machine& machine, FarPtr p) {
    return FarPtr{far_read16(machine, far_add(p, 2)), far_read16(machine, p)};
}
void far_write8(Machine&, FarPtr p, uint8_t value) { dosrt::far_write8(p.seg, p.off, value); }
void far_write16(Machine&, FarPtr p, uint16_t value) {
    dosrt::far_write8(p.seg, p.off, uint8_t(value));
    dosrt::far_write8(p.seg, uint16_t(p.off + 1), uint8_t(value >> 8));
}

void far_read_block(Machine&, FarPtr p, void* dst, uint16_t bytes) {
    auto* out = static_cast<uint8_t*>(dst);
    for (uint16_t i = 0; i < bytes; ++i) out[i] = dosrt::far_read8(p.seg, uint16_t(p.off + i));
}

void far_write_block(Machine&, FarPtr p, const void* src, uint16_t bytes) {
    const auto* in = static_cast<const uint8_t*>(src);
    for (uint16_t i = 0; i < bytes; ++i) dosrt::far_write8(p.seg, uint16_t(p.off + i), in[i]);
}

// Walks on through the following segments, as the emulated PC's linear
// fill does.
void far_fill(Machine&, FarPtr p, uint8_t value, uint32_t bytes) {
    uint32_t address = linear(p);
    for (uint32_t i = 0; i < bytes; ++i, ++address) {
        dosrt::far_write8(uint16_t((address >> 4) & 0xF000), uint16_t(address & 0xFFFF), value);
    }
}

FarPtr get_vector(Machine& machine, int number) {
    dosrt::IntRegs r;
    r.ax = uint16_t(0x3500 | (number & 0xFF));
    realpc::dos_call(machine, r);
    return FarPtr{r.es, r.bx};
}

void set_vector(Machine& machine, int number, FarPtr address) {
    // Inside a handler DOS may be in the middle of a call (a critical error
    // comes on DOS's own stack) and must not be entered again: the table is
    // written in place, with interrupts off.
    if (realpc_isr_depth > 0) {
        uint16_t entry = uint16_t((number & 0xFF) * 4);
        uint16_t flags = read_flags(machine);
        asm volatile("cli" ::: "memory");
        dosrt::far_write16(0, entry, address.off);
        dosrt::far_write16(0, uint16_t(entry + 2), address.seg);
        load_flags(machine, flags);
        return;
    }
    dosrt::IntRegs r;
    r.ax = uint16_t(0x2500 | (number & 0xFF));
    r.ds = address.seg;
    r.dx = address.off;
    realpc::dos_call(machine, r);
}

void disable_interrupts(Machine&) { asm volatile("cli" ::: "memory"); }
void enable_interrupts(Machine&) { asm volatile("sti" ::: "memory"); }

uint16_t read_flags(Machine&) {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return flags;
}

void load_flags(Machine&, uint16_t value) { asm volatile("pushw %0\n\tpopfw" : : "r"(value) : "cc", "memory"); }

FarPtr add_handler(Machine&, InterruptHandler handler, void* context) {
    for (int i = 0; i < k_handler_slots; ++i) {
        if (g_slots[i].handler != nullptr) continue;
        g_slots[i] = HandlerSlot{handler, context};
        return FarPtr{realpc::code_segment(), realpc::near_offset(g_slot_entries[i])};
    }
    return FarPtr{};
}

void remove_handler(Machine&, FarPtr address) {
    for (int i = 0; i < k_handler_slots; ++i) {
        if (address.seg == realpc::code_segment() && address.off == realpc::near_offset(g_slot_entries[i])) {
            g_slots[i] = HandlerSlot{};
        }
    }
}

void call_interrupt(Machine& machine, int number, Regs& regs) {
    dosrt::IntRegs r = to_int_regs(regs);
    switch (number) {
    case 0x10:
        dosrt_int10(&r);
        break;
    case 0x16:
        dosrt_int16(&r);
        break;
    case 0x21:
        dosrt_int21(&r);
        break;
    default: {
        // int n is pushf and a far call through the vector.
        realpc::call_far(get_vector(machine, number), r);
        break;
    }
    }
    from_int_regs(r, regs);
}

void call_handler(Machine&, FarPtr address, Regs& regs) {
    if (is_null(address)) return;
    dosrt::IntRegs r = to_int_regs(regs);
    realpc::HandlerReturn how = realpc::call_far(address, r);
    from_int_regs(r, regs);
    // The handler chained to asked DOS to end the program (RETF, carry set):
    // the handler running passes that answer on to DOS.
    if (how == realpc::HandlerReturn::retf && (r.flags & dosrt::k_carry_flag) && realpc_isr_depth > 0)
        realpc_isr_far_answer = 1;
}

}  // namespace machine

// Called by a slot's service routine, on a stack of its own, with DS the
// program's data segment.
// The interrupted code gets back its own interrupt, trap and direction
// flags with the handler's answer in the status flags: a handler that
// passed the call on (call_handler) holds the flags the next handler
// returned with, and those have interrupts off, as at the handler's entry.
extern "C" void realpc_isr_dispatch(uint32_t slot, machine::Regs* regs) {
    if (slot >= uint32_t(machine::k_handler_slots)) return;
    machine::HandlerSlot& s = machine::g_slots[slot];
    if (!s.handler) return;
    constexpr uint16_t k_status_flags = 0x08D5;  // CF PF AF ZF SF OF
    uint16_t interrupted = regs->flags;
    s.handler(s.context, *regs);
    regs->flags = uint16_t((regs->flags & k_status_flags) | (interrupted & ~k_status_flags));
}
