// The drive test of the destination prompt. A temporary critical-error
// handler keeps DOS from asking "Abort, Retry, Fail?" about a drive with no
// disk: it notes the error and tells DOS to ignore it, which makes the call fail.
#include "install/install.h"

namespace {

constexpr int k_critical_error = 0x24;
constexpr uint8_t k_answer_ignore = 0;
constexpr uint16_t k_error_noted = 0x8000;

void swap_vector(Install& in, pc::FarPtr handler) {
    in.machine.interrupts.disable();
    in.machine.interrupts.set_vector(k_critical_error, handler);
    in.machine.interrupts.enable();
}

int drive_usable(Install& in, int drive) {
    pc::Dos& dos = in.machine.dos;
    int remembered = dos.default_drive();
    in.drive_error = 0;
    pc::DiskFree space;
    int answered = dos.free_space(drive + 1, space);
    if (in.drive_error) return in.drive_error;
    if (!answered) return 0xFFFF;  // no such drive
    dos.select_drive(drive);
    if (in.drive_error || dos.default_drive() != drive) {
        dos.select_drive(remembered);
        return in.drive_error ? in.drive_error : 0xFFFF;
    }
    return 0;
}

}  // namespace

int test_drive(Install& in, int drive) {
    pc::Interrupts& ints = in.machine.interrupts;
    pc::FarPtr saved = ints.get_vector(k_critical_error);
    pc::FarPtr handler = ints.add_handler([&in](pc::Regs& regs) {
        in.drive_error = uint16_t(regs.ax | k_error_noted);
        regs.set_al(k_answer_ignore);
    });
    swap_vector(in, handler);
    int result = drive_usable(in, drive);
    swap_vector(in, saved);
    ints.remove_handler(handler);
    return result;
}
