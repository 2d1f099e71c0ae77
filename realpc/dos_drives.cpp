// DOS drives, directories, directory search, memory blocks and the time of
// day through interrupt 21h, one wrapper per service.
#include "realpc/real_machine.h"

namespace machine {

using realpc::dos_call;
using realpc::near_offset;

int dos_default_drive(Machine& machine) {
    dosrt::IntRegs r;
    r.ax = 0x1900;
    dos_call(machine, r);
    return r.ax & 0xFF;
}

namespace {

// 4409h answers from DOS's table of drives, without touching a disk; only
// "invalid drive" means there is none (DOS 2 has no such function at all).
bool drive_exists(int drive) {
    dosrt::IntRegs r;
    r.ax = 0x4409;
    r.bx = uint16_t(drive + 1);
    dosrt_int21(&r);
    return !((r.flags & dosrt::k_carry_flag) && r.ax == machine::k_err_invalid_drive);
}

}  // namespace

// DOS leaves the current drive alone for a letter it does not know; DOSBox
// makes even an unmounted one current, after which nothing can be opened
// there, so the drive is asked about first.
int dos_select_drive(Machine& machine, int drive) {
    dosrt::IntRegs r;
    r.ax = 0x0E00;
    r.dx = uint16_t(drive_exists(drive) ? drive : dos_default_drive(machine));
    dos_call(machine, r);
    return r.ax & 0xFF;
}

int dos_current_directory(Machine& machine, int drive, char out[64]) {
    dosrt::IntRegs r;
    r.ax = 0x4700;
    r.dx = uint16_t(drive);
    r.si = near_offset(out);
    return dos_call(machine, r);
}

int dos_change_directory(Machine& machine, const char* path) {
    dosrt::IntRegs r;
    r.ax = 0x3B00;
    r.dx = near_offset(path);
    return dos_call(machine, r);
}

int dos_make_directory(Machine& machine, const char* path) {
    dosrt::IntRegs r;
    r.ax = 0x3900;
    r.dx = near_offset(path);
    return dos_call(machine, r);
}

// 36h has no carry flag: AX = FFFFh says the drive is not valid.
int dos_free_space(Machine& machine, int drive, DiskFree& out) {
    dosrt::IntRegs r;
    r.ax = 0x3600;
    r.dx = uint16_t(drive);
    dos_call(machine, r);
    if (r.ax == 0xFFFF) {
        machine.last_error = k_err_invalid_drive;
        return 0;
    }
    out.sectors_per_cluster = r.ax;
    out.avail_clusters = r.bx;
    out.bytes_per_sector = r.cx;
    out.total_clusters = r.dx;
    return 1;
}

namespace {

// The search keeps its state in the disk transfer area, so every call
// points DOS at the caller's record first.
void set_transfer_area(Machine& machine, FindData& dta) {
    dosrt::IntRegs r;
    r.ax = 0x1A00;
    r.dx = near_offset(&dta);
    dos_call(machine, r);
}

}  // namespace

int dos_find_first(Machine& machine, const char* pattern, int attrib, FindData& dta) {
    set_transfer_area(machine, dta);
    dosrt::IntRegs r;
    r.ax = 0x4E00;
    r.cx = uint16_t(attrib);
    r.dx = near_offset(pattern);
    return dos_call(machine, r);
}

int dos_find_next(Machine& machine, FindData& dta) {
    set_transfer_area(machine, dta);
    dosrt::IntRegs r;
    r.ax = 0x4F00;
    return dos_call(machine, r);
}

long dos_time_of_day_seconds(Machine& machine) {
    dosrt::IntRegs r;
    r.ax = 0x2C00;
    dos_call(machine, r);
    long hours = r.cx >> 8;
    long minutes = r.cx & 0xFF;
    long seconds = r.dx >> 8;
    return hours * 3600 + minutes * 60 + seconds;
}

uint16_t dos_allocate_memory(Machine& machine, uint16_t paragraphs) {
    dosrt::IntRegs r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    return dos_call(machine, r) ? r.ax : 0;
}

int dos_free_memory(Machine& machine, uint16_t segment) {
    dosrt::IntRegs r;
    r.ax = 0x4900;
    r.es = segment;
    return dos_call(machine, r);
}

}  // namespace machine
