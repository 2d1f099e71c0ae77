// Ctrl-C ends the installer as it always has, but first it takes away what
// a run cut short would leave behind: the part of a file being copied, and
// the staged start-up file (the old one stays, and the user is told so).
// Signals from outside reach the installer the same way, as Ctrl-C.
#include "install/install.h"

namespace install {

namespace {

constexpr int k_ctrl_c_vector = 0x23;

void swap_break_vector(Install& in, machine::FarPtr handler) {
    machine::disable_interrupts(in.machine);
    machine::set_vector(in.machine, k_ctrl_c_vector, handler);
    machine::enable_interrupts(in.machine);
}

void drop_partial_copy(Install& in) {
    CopyUnderWay& c = in.copying;
    if (!c.active) return;
    c.active = 0;
    machine::dos_close(in.machine, c.dest);
    machine::dos_close(in.machine, c.source);
    machine::dos_delete_file(in.machine, c.dest_path);
}

void on_break(void* context, machine::Regs& regs) {
    Install& in = *static_cast<Install*>(context);
    machine::FarPtr chained = in.guard.saved_break;
    drop_partial_copy(in);
    drop_staged_file(in);
    guard_break(in);
    machine::call_handler(in.machine, chained, regs);
}

}  // namespace

void guard_break(Install& in) {
    BreakGuard& g = in.guard;
    int16_t wanted = in.staged.active || in.copying.active;
    if (wanted == g.hooked) return;
    g.hooked = wanted;
    if (!wanted) {
        swap_break_vector(in, g.saved_break);
        return;
    }
    // The handler may be the one running when it is unhooked: it stays until the program ends.
    if (!g.handler_made) g.handler = machine::add_handler(in.machine, on_break, &in);
    g.handler_made = 1;
    g.saved_break = machine::get_vector(in.machine, k_ctrl_c_vector);
    swap_break_vector(in, g.handler);
}

}  // namespace install
