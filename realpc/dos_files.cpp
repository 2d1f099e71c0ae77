// DOS file handles through interrupt 21h: one wrapper per service; which
// register carries what is written here and nowhere else.
#include "realpc/real_machine.h"

namespace realpc {

int dos_call(machine::Machine& machine, dosrt::IntRegs& regs) {
    dosrt_int21(&regs);
    if ((regs.flags & dosrt::k_carry_flag) == 0) return 1;
    machine.last_error = regs.ax;
    return 0;
}

}  // namespace realpc

namespace machine {

using realpc::dos_call;
using realpc::near_offset;

int dos_create(Machine& machine, const char* path, int attrib) {
    dosrt::IntRegs r;
    r.ax = 0x3C00;
    r.cx = uint16_t(attrib);
    r.dx = near_offset(path);
    return dos_call(machine, r) ? r.ax : -1;
}

int dos_open(Machine& machine, const char* path, int mode) {
    dosrt::IntRegs r;
    r.ax = uint16_t(0x3D00 | (mode & 0xFF));
    r.dx = near_offset(path);
    return dos_call(machine, r) ? r.ax : -1;
}

int dos_close(Machine& machine, int handle) {
    dosrt::IntRegs r;
    r.ax = 0x3E00;
    r.bx = uint16_t(handle);
    return dos_call(machine, r);
}

namespace {

// 3Fh and 40h move at most 65,535 bytes a call; larger requests go in
// pieces. A short piece ends the transfer: the end of the file, or a full
// disk, which DOS reports as no error.
long transfer(Machine& machine, uint16_t function, int handle, const char* data, long bytes) {
    long done = 0;
    while (done < bytes) {
        long piece = bytes - done > 0xFFF0 ? 0xFFF0 : bytes - done;
        dosrt::IntRegs r;
        r.ax = function;
        r.bx = uint16_t(handle);
        r.cx = uint16_t(piece);
        r.dx = near_offset(data + done);
        if (!dos_call(machine, r)) return done > 0 ? done : -1;
        done += r.ax;
        if (r.ax < piece) break;
    }
    return done;
}

}  // namespace

long dos_read(Machine& machine, int handle, void* buffer, long bytes) {
    return transfer(machine, 0x3F00, handle, static_cast<const char*>(buffer), bytes);
}

long dos_write(Machine& machine, int handle, const void* buffer, long bytes) {
    long done = transfer(machine, 0x4000, handle, static_cast<const char*>(buffer), bytes);
    if (done >= 0 && done < bytes) machine.last_error = k_err_disk_full;
    return done;
}

long dos_seek(Machine& machine, int handle, long offset, int origin) {
    dosrt::IntRegs r;
    r.ax = uint16_t(0x4200 | (origin & 0xFF));
    r.bx = uint16_t(handle);
    auto position = uint32_t(offset);
    r.cx = uint16_t(position >> 16);
    r.dx = uint16_t(position);
    if (!dos_call(machine, r)) return -1;
    return long((uint32_t(r.dx) << 16) | r.ax);
}

int dos_delete_file(Machine& machine, const char* path) {
    dosrt::IntRegs r;
    r.ax = 0x4100;
    r.dx = near_offset(path);
    return dos_call(machine, r);
}

// ES:DI the new name.
int dos_rename_file(Machine& machine, const char* from, const char* to) {
    dosrt::IntRegs r;
    r.ax = 0x5600;
    r.dx = near_offset(from);
    r.di = near_offset(to);
    return dos_call(machine, r);
}

int dos_get_attributes(Machine& machine, const char* path, int& attrib) {
    dosrt::IntRegs r;
    r.ax = 0x4300;
    r.dx = near_offset(path);
    if (!dos_call(machine, r)) return 0;
    attrib = r.cx;
    return 1;
}

// 60h: the full path DOS would use, from DS:SI into ES:DI (128 bytes).
int dos_true_name(Machine& machine, const char* path, char* out, size_t out_bytes) {
    char full[128];
    dosrt::IntRegs r;
    r.ax = 0x6000;
    r.si = near_offset(path);
    r.di = near_offset(full);
    if (!dos_call(machine, r)) return 0;
    size_t n = 0;
    while (n < sizeof full && full[n] != 0) ++n;
    if (n + 1 > out_bytes) {
        machine.last_error = k_err_path_not_found;
        return 0;
    }
    for (size_t i = 0; i <= n; ++i) out[i] = full[i];
    return 1;
}

int dos_last_error(Machine& machine) { return machine.last_error; }

}  // namespace machine
