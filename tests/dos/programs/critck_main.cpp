// CRITCK.EXE: calls each DOS service that touches a disk on one drive,
// with an interrupt 24h handler of its own that notes each call and
// answers abort, and prints what each call gave and what the handler saw.
// The drive holds FILE.TXT, if anything. The handler is put back at the end.
//   CRITCK DRIVE
#include <string.h>

#include "realpc/real_machine.h"

namespace {

constexpr int k_vector = 0x24;
constexpr uint8_t k_answer_abort = 2;

struct Seen {
    int calls = 0;
    uint16_t ax = 0, di = 0;
};

void note(void* context, machine::Regs& regs) {
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    seen->ax = regs.ax;
    seen->di = regs.di;
    regs.set_al(k_answer_abort);
}

void show(machine::Machine& m, Seen& seen, const char* call, int ok) {
    machine::console_print(m, "%s: %s %d", call, ok ? "ok" : "error", ok ? 0 : machine::dos_last_error(m));
    if (seen.calls) machine::console_print(m, ", 24h %d times, ax %04x di %04x", seen.calls, seen.ax, seen.di);
    machine::console_write(m, "\n");
    seen.calls = 0;
}

// "X:" and the rest.
const char* on_drive(char* out, char drive, const char* rest) {
    out[0] = drive;
    out[1] = ':';
    strcpy(out + 2, rest);
    return out;
}

void run(machine::Machine& m, char drive) {
    Seen seen;
    machine::FarPtr before = machine::get_vector(m, k_vector);
    machine::FarPtr ours = machine::add_handler(m, note, &seen);
    machine::disable_interrupts(m);
    machine::set_vector(m, k_vector, ours);
    machine::enable_interrupts(m);

    char path[16];
    machine::DiskFree space;
    show(m, seen, "free space", machine::dos_free_space(m, drive - 'A' + 1, space));
    machine::FindData dta;
    show(m, seen, "find", machine::dos_find_first(m, on_drive(path, drive, "\\*.*"), 0, dta));
    int handle = machine::dos_open(m, on_drive(path, drive, "\\FILE.TXT"), machine::k_open_read);
    show(m, seen, "open", handle >= 0);
    if (handle >= 0) machine::dos_close(m, handle);
    handle = machine::dos_open(m, path, machine::k_open_write);
    show(m, seen, "open to write", handle >= 0);
    if (handle >= 0) machine::dos_close(m, handle);
    handle = machine::dos_create(m, on_drive(path, drive, "\\NEW.TXT"), 0);
    show(m, seen, "create", handle >= 0);
    if (handle >= 0) machine::dos_close(m, handle);
    show(m, seen, "md", machine::dos_make_directory(m, on_drive(path, drive, "\\NEWDIR")));
    show(m, seen, "cd", machine::dos_change_directory(m, on_drive(path, drive, "\\")));
    int current = machine::dos_default_drive(m);
    machine::dos_select_drive(m, drive - 'A');
    machine::console_print(m, "select: current %c:\n", 'A' + machine::dos_default_drive(m));
    machine::dos_select_drive(m, current);

    machine::disable_interrupts(m);
    machine::set_vector(m, k_vector, before);
    machine::enable_interrupts(m);
    machine::remove_handler(m, ours);
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    if (argc != 2) return 2;
    run(realpc::machine(), argv[1][0]);
    return 0;
}
