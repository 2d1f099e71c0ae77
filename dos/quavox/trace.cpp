// The resident trace's C++: the buffer, and the writer that empties it
// through DOS. See trace.h for when it runs.
#include "dos/quavox/trace.h"

#include <string.h>

#include "dosrt/realmode/target.h"
#include "realpc/real_machine.h"
#include "soundunit/core/trace_text.h"

extern "C" {
uint8_t quavox_trace_flushing = 0;
uint16_t quavox_trace_handle = 0;
uint16_t quavox_trace_psp = 0;
uint16_t quavox_trace_used = 0;
uint32_t quavox_trace_lost = 0;
uint32_t quavox_trace_indos = 0;
uint8_t quavox_trace_buffer[quavox::k_trace_buffer_bytes];
}

namespace {

constexpr uint8_t k_break_vector = 0x23;
constexpr uint8_t k_critical_error_vector = 0x24;

// One DOS call, from resident code (the runtime's own is left behind by
// 31h). Gives 1 when the carry flag came back clear.
int dos(uint16_t& ax, uint16_t& bx, uint16_t cx, uint16_t dx) {
    bool carry;
    asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "=@ccc"(carry), "+c"(cx), "+d"(dx) : : "memory");
    return carry ? 0 : 1;
}

uint16_t get_psp() {
    uint16_t ax = 0x6200, bx = 0;
    dos(ax, bx, 0, 0);
    return bx;
}

void set_psp(uint16_t segment) {
    uint16_t ax = 0x5000, bx = segment;
    dos(ax, bx, 0, 0);
}

// All `bytes` from DS:`from` to the trace file, or 0.
int write_all(const void* from, uint16_t bytes) {
    uint16_t ax = 0x4000, bx = quavox_trace_handle;
    if (!dos(ax, bx, bytes, realpc::near_offset(from))) return 0;
    return ax == bytes;
}

uint32_t read_vector(uint8_t n) {
    return uint32_t(dosrt::far_read16(0, uint16_t(n * 4))) | (uint32_t(dosrt::far_read16(0, uint16_t(n * 4 + 2))) << 16);
}

void write_vector(uint8_t n, uint32_t at) {
    dosrt::far_write16(0, uint16_t(n * 4), uint16_t(at));
    dosrt::far_write16(0, uint16_t(n * 4 + 2), uint16_t(at >> 16));
}

uint32_t ours(void (*handler)()) {
    return uint32_t(realpc::near_offset(reinterpret_cast<const void*>(handler))) |
           (uint32_t(realpc::code_segment()) << 16);
}

bool dos_busy() {
    auto seg = uint16_t(quavox_trace_indos >> 16);
    auto off = uint16_t(quavox_trace_indos);
    // DOS 3 and later keep the critical-error flag just before InDOS.
    return dosrt::far_read8(seg, off) != 0 || dosrt::far_read8(seg, uint16_t(off - 1)) != 0;
}

void interrupts_off() { asm volatile("cli" ::: "memory"); }
void interrupts_on() { asm volatile("sti" ::: "memory"); }

// The lines that wait, oldest first; 0 when one could not be written
// (it stays for the next time).
int write_lines() {
    for (;;) {
        interrupts_off();
        uint16_t n = quavox_trace_used;
        interrupts_on();
        if (n == 0) return 1;
        if (!write_all(quavox_trace_buffer, n)) return 0;
        // A call made while DOS wrote may have added lines after these.
        interrupts_off();
        memmove(quavox_trace_buffer, quavox_trace_buffer + n, quavox_trace_used - n);
        quavox_trace_used = uint16_t(quavox_trace_used - n);
        interrupts_on();
    }
}

void write_lost() {
    interrupts_off();
    uint32_t lost = quavox_trace_lost;
    interrupts_on();
    if (lost == 0) return;
    char line[64];
    size_t n = soundunit::trace_lost_text(lost, line, sizeof line - 1);
    line[n++] = '\n';
    if (!write_all(line, uint16_t(n))) return;
    interrupts_off();
    quavox_trace_lost -= lost;
    interrupts_on();
}

}  // namespace

extern "C" void quavox_trace_add(const machine::Regs& r) {
    char line[soundunit::k_trace_line_room];
    size_t n = soundunit::trace_text(r, line, sizeof line - 1);
    line[n++] = '\n';
    // Once a call is lost, the later ones wait until that is said, so that
    // the file keeps the order of the calls.
    if (quavox_trace_lost != 0 || quavox_trace_used + n > quavox::k_trace_buffer_bytes) {
        ++quavox_trace_lost;
        return;
    }
    memcpy(quavox_trace_buffer + quavox_trace_used, line, n);
    quavox_trace_used = uint16_t(quavox_trace_used + n);
}

extern "C" uint32_t quavox_trace_wanted() {
    if (quavox_trace_flushing) return 0;
    if (quavox_trace_used == 0 && quavox_trace_lost == 0) return 0;
    if (dos_busy()) return 0;
    quavox_trace_flushing = 1;
    return 1;
}

extern "C" void quavox_trace_write() {
    // As the driver's own process, so that the file's handle is its own;
    // Ctrl-C and critical errors answered here, not by the caller's
    // handlers, which could end a program in the middle.
    uint16_t caller_psp = get_psp();
    set_psp(quavox_trace_psp);
    interrupts_off();
    uint32_t saved_break = read_vector(k_break_vector);
    uint32_t saved_error = read_vector(k_critical_error_vector);
    write_vector(k_break_vector, ours(quavox_trace_ignore_break));
    write_vector(k_critical_error_vector, ours(quavox_trace_fail_error));
    interrupts_on();

    uint16_t ax = 0x4202, bx = quavox_trace_handle;  // appended, as the host's trace
    dos(ax, bx, 0, 0);
    if (write_lines()) write_lost();
    ax = 0x6800;  // committed, so that the file shows the lines at once
    bx = quavox_trace_handle;
    dos(ax, bx, 0, 0);

    interrupts_off();
    write_vector(k_break_vector, saved_break);
    write_vector(k_critical_error_vector, saved_error);
    set_psp(caller_psp);
    quavox_trace_flushing = 0;
}
