// The drive test of the destination prompt. A temporary critical-error
// handler keeps DOS from asking "Abort, Retry, Fail?" about a drive with no
// disk: it notes the error and tells DOS to ignore it, which makes the call fail.
#include "install/install.h"

namespace install {

namespace {

constexpr int k_critical_error_vector = 0x24;
constexpr uint8_t k_answer_ignore = 0;
constexpr uint16_t k_error_noted = 0x8000;

void swap_vector(Install& in, machine::FarPtr handler) {
    machine::disable_interrupts(in.machine);
    machine::set_vector(in.machine, k_critical_error_vector, handler);
    machine::enable_interrupts(in.machine);
}

int drive_usable(Install& in, int drive) {
    int remembered = machine::dos_default_drive(in.machine);
    in.drive_error = 0;
    machine::DiskFree space;
    int answered = machine::dos_free_space(in.machine, drive + 1, space);
    if (in.drive_error) return in.drive_error;
    if (!answered) return 0xFFFF;  // no such drive
    machine::dos_select_drive(in.machine, drive);
    if (in.drive_error || machine::dos_default_drive(in.machine) != drive) {
        machine::dos_select_drive(in.machine, remembered);
        return in.drive_error ? in.drive_error : 0xFFFF;
    }
    return 0;
}

void note_drive_error(void* context, machine::Regs& regs) {
    static_cast<Install*>(context)->drive_error = uint16_t(regs.ax | k_error_noted);
    regs.set_al(k_answer_ignore);
}

}  // namespace

QuietDiskErrors quiet_disk_errors(Install& in) {
    QuietDiskErrors q;
    q.saved = machine::get_vector(in.machine, k_critical_error_vector);
    q.handler = machine::add_handler(in.machine, note_drive_error, &in);
    swap_vector(in, q.handler);
    in.drive_error = 0;
    return q;
}

void end_quiet_disk_errors(Install& in, const QuietDiskErrors& q) {
    swap_vector(in, q.saved);
    machine::remove_handler(in.machine, q.handler);
}

int test_drive(Install& in, int drive) {
    QuietDiskErrors q = quiet_disk_errors(in);
    int result = drive_usable(in, drive);
    end_quiet_disk_errors(in, q);
    return result;
}

}  // namespace install
