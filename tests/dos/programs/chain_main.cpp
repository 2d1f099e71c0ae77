// CHAIN23.EXE: a Ctrl-C handler in C++ chains to the one it replaced, for
// each way DOS lets that one return, and tells how its own routine then
// answered DOS: resuming the call, or asking DOS to end the program (RETF
// with the carry set), exactly as the handler chained to did. And the
// status flags a chain hands on come back from an IRET as they went.
#include "realpc/real_machine.h"

namespace {

struct Earlier {
    const char* name;
    uint8_t code[4];
    uint16_t bytes;
};

const Earlier k_earlier[] = {
    {"iret", {0xCF}, 1},                           // iret
    {"retf, carry clear", {0xF8, 0xCB}, 2},        // clc; retf
    {"retf, carry set", {0xF9, 0xCB}, 2},          // stc; retf
    {"retf 2, carry set", {0xF9, 0xCA, 0x02, 0x00}, 4},  // stc; retf 2: SP as after iret
};

struct Chain {
    machine::FarPtr earlier;
    int calls = 0;
};

void on_ctrl_c(void* context, machine::Regs& regs) {
    auto* chain = static_cast<Chain*>(context);
    ++chain->calls;
    machine::call_handler(realpc::machine(), chain->earlier, regs);
}

}  // namespace

extern "C" int dosrt_program_main(int, char**) {
    machine::Machine& m = realpc::machine();
    machine::FarPtr before = machine::get_vector(m, 0x23);
    uint16_t block = machine::dos_allocate_memory(m, 1);
    if (block == 0) return 1;
    Chain chain;
    machine::FarPtr ours = machine::add_handler(m, on_ctrl_c, &chain);
    for (const Earlier& e : k_earlier) {
        chain.earlier = machine::FarPtr{block, 0};
        chain.calls = 0;
        machine::far_write_block(m, chain.earlier, e.code, e.bytes);
        machine::set_vector(m, 0x23, ours);
        // What DOS does on a Ctrl-C: pushf and a far call through 23h.
        dosrt::IntRegs r;
        r.ax = 0x1234;
        realpc::HandlerReturn how = realpc::call_far(machine::get_vector(m, 0x23), r);
        bool ends = how == realpc::HandlerReturn::retf && (r.flags & dosrt::k_carry_flag);
        machine::console_print(m, "%s: chained %d, ax %04x, %s\n", e.name, chain.calls, r.ax,
                               ends ? "DOS ends the program" : "DOS resumes");
    }
    // A handler chained to from a hardware interrupt hands back, by IRET,
    // the status flags it was given: the interrupted code's.
    const uint8_t iret = 0xCF;
    machine::far_write_block(m, machine::FarPtr{block, 0}, &iret, 1);
    constexpr uint16_t k_status_flags = 0x08D5;
    const uint16_t k_given[] = {0, k_status_flags};
    for (uint16_t given : k_given) {
        machine::Regs regs;
        regs.flags = given;
        machine::call_handler(m, machine::FarPtr{block, 0}, regs);
        machine::console_print(m, "status flags %04x: back %04x\n", unsigned(given), unsigned(regs.flags & k_status_flags));
    }
    machine::set_vector(m, 0x23, before);
    machine::remove_handler(m, ours);
    machine::dos_free_memory(m, block);
    return 0;
}
