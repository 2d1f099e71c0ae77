// DEVLOAD.EXE: does for the DOS tests what DOS does for a CONFIG.SYS line
// "DEVICE=FILE WORDS", which DOSBox does not run: FILE into a memory block
// of its own at offset 0, an init request with the line through the
// driver's strategy and interrupt routines, and what init keeps (up to its
// break address) kept resident, the rest given back.
//   DEVLOAD FILE [WORDS...]
#include <string.h>

#include "realpc/real_machine.h"

extern "C" void devload_call(uint32_t routine, uint32_t request);

namespace {

// The init request, from its start.
constexpr int k_request_bytes = 26;
constexpr uint16_t k_request_status = 3;
constexpr uint16_t k_request_break = 14;
constexpr uint16_t k_request_line = 18;
constexpr uint16_t k_status_error = 0x8000;
// The device header, from its start.
constexpr uint16_t k_header_strategy = 6;
constexpr uint16_t k_header_interrupt = 8;

int fail(machine::Machine& m, const char* why) {
    machine::console_print(m, "DEVLOAD: %s\n", why);
    return 1;
}

bool dos(dosrt::IntRegs& r) {
    dosrt_int21(&r);
    return (r.flags & dosrt::k_carry_flag) == 0;
}

uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The file in a new memory block; its segment, or 0.
uint16_t load_file(machine::Machine& m, const char* path) {
    int file = machine::dos_open(m, path, machine::k_open_read);
    if (file < 0) return 0;
    dosrt::IntRegs r;
    r.ax = 0x4202;  // the length
    r.bx = uint16_t(file);
    dos(r);
    uint32_t bytes = uint32_t(r.ax) | (uint32_t(r.dx) << 16);
    r = dosrt::IntRegs();
    r.ax = 0x4200;
    r.bx = uint16_t(file);
    dos(r);
    uint16_t segment = 0;
    r = dosrt::IntRegs();
    r.ax = 0x4800;
    r.bx = uint16_t((bytes + 15) / 16);
    if (bytes < 0xFFF0 && dos(r)) segment = r.ax;
    if (segment != 0) {
        r = dosrt::IntRegs();
        r.ax = 0x3F00;
        r.bx = uint16_t(file);
        r.cx = uint16_t(bytes);
        r.ds = segment;
        r.dx = 0;
        if (!dos(r) || r.ax != bytes) segment = 0;
    }
    machine::dos_close(m, file);
    return segment;
}

void free_block(uint16_t segment) {
    dosrt::IntRegs r;
    r.ax = 0x4900;
    r.es = segment;
    dos(r);
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (argc < 2) return fail(m, "usage: devload FILE [WORDS...]");
    uint16_t driver = load_file(m, argv[1]);
    if (driver == 0) return fail(m, "cannot load the file");

    // The line as CONFIG.SYS gives it: the file, its words, CR LF.
    static char line[256];
    for (int i = 1; i < argc; ++i) {
        if (i > 1) strcat(line, " ");
        strncat(line, argv[i], sizeof line - strlen(line) - 4);
    }
    strcat(line, "\r\n");
    static uint8_t request[k_request_bytes];
    request[0] = k_request_bytes;
    write32(request + k_request_line, uint32_t(realpc::near_offset(line)) | (uint32_t(dosrt::data_segment()) << 16));
    uint32_t request_address = uint32_t(realpc::near_offset(request)) | (uint32_t(dosrt::data_segment()) << 16);
    uint32_t base = uint32_t(driver) << 16;
    devload_call(base | machine::far_read16(m, machine::FarPtr{driver, k_header_strategy}), request_address);
    devload_call(base | machine::far_read16(m, machine::FarPtr{driver, k_header_interrupt}), request_address);

    uint16_t status = read16(request + k_request_status);
    uint16_t break_offset = read16(request + k_request_break);
    uint16_t break_segment = read16(request + k_request_break + 2);
    uint32_t kept = (uint32_t(break_segment) - driver) * 16 + break_offset;
    if ((status & k_status_error) != 0 || kept == 0) {
        free_block(driver);
        return fail(m, "the driver's init refused it");
    }
    dosrt::IntRegs r;
    r.ax = 0x4A00;
    r.es = driver;
    r.bx = uint16_t((kept + 15) / 16);
    dos(r);
    // Not held open while resident: the files its output went to.
    for (int handle = 0; handle < 5; ++handle) machine::dos_close(m, handle);
    // This program's own memory goes back; the driver's block, which is not
    // its program segment's, stays with what init kept.
    r = dosrt::IntRegs();
    r.ax = 0x3100;
    r.dx = 0x10;
    dosrt_int21(&r);
    return 1;
}
