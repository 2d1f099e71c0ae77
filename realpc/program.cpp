// The running program: its end, the DOS it runs on, and static data it
// hands out by far address.
#include "realpc/real_machine.h"

namespace realpc {
namespace {

machine::Machine g_machine;

// Room in the program's own image for what it hands the driver in place
// (the volume test tone is the largest).
constexpr uint16_t k_static_bytes = 4096;
alignas(16) uint8_t g_static[k_static_bytes];
uint16_t g_static_used = 0;

void before_exit() { close_all_streams(g_machine); }

// Set once as the program starts (static constructors run before main), not
// at every look-up of the machine, some of them inside interrupt handlers.
const bool g_exit_hook_set = (dosrt_before_exit = before_exit, true);

}  // namespace

machine::Machine& machine() { return g_machine; }

bool dos_version_at_least(int major, int minor) {
    dosrt::IntRegs r;
    r.ax = 0x3000;
    dosrt_int21(&r);
    int have_major = r.ax & 0xFF;
    int have_minor = r.ax >> 8;
    return have_major > major || (have_major == major && have_minor >= minor);
}

bool needs_dos_3() {
    if (dos_version_at_least(3, 0)) return true;
    dosrt::write_stdout("This program needs DOS 3.0 or later.\r\n");
    return false;
}

}  // namespace realpc

namespace machine {

[[noreturn]] void exit_program(int code) { dosrt_exit(code); }

FarPtr program_static(Machine&, uint16_t bytes) {
    uint16_t aligned = uint16_t((bytes + 15u) & ~15u);
    if (aligned < bytes || aligned > realpc::k_static_bytes - realpc::g_static_used) return FarPtr{};
    uint8_t* p = realpc::g_static + realpc::g_static_used;
    realpc::g_static_used = uint16_t(realpc::g_static_used + aligned);
    return FarPtr{dosrt::data_segment(), realpc::near_offset(p)};
}

}  // namespace machine
