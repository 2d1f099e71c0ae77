// QUAVOX.SYS's init request: the driver set up from the words of its
// DEVICE= line, as QUAVOX.COM sets it up from its command line. All of
// this file is transient: the break address it gives DOS ends the
// resident part. At init DOS allows only its character functions, so
// messages go out through function 02h.
#include <stdio.h>

#include <string_view>

#include "dos/quavox/blaster.h"
#include "dos/quavox/load.h"
#include "realpc/real_machine.h"

extern "C" {
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern uint8_t __resident_end[];
void quavox_device_init(uint32_t request);
}

namespace {

// The init request, from its start.
constexpr uint16_t k_request_status = 3;
constexpr uint16_t k_request_break = 14;  // offset word, then segment word
constexpr uint16_t k_request_line = 18;   // far pointer to the text after "DEVICE="
constexpr uint16_t k_status_done = 0x0100;
constexpr uint16_t k_status_failed = 0x810C;  // error, done: general failure
constexpr int k_line_room = 128;
// A device driver cannot be unloaded, and has no file to trace into at init.
constexpr char k_other_words[] = "none";
constexpr int k_said_room = 120;

void say(const char* text) {
    for (; *text; ++text) {
        dosrt::IntRegs r;
        if (*text == '\n') {
            r.ax = 0x0200;
            r.dx = '\r';
            dosrt_int21(&r);
        }
        r.ax = 0x0200;
        r.dx = uint8_t(*text);
        dosrt_int21(&r);
    }
}

bool ends_line(uint8_t c) { return c == 0 || c == '\r' || c == '\n'; }

// The words after the driver's own file name, up to the end of the line.
std::string_view line_words(machine::Machine& m, machine::FarPtr line, char* room) {
    uint16_t at = 0;
    auto next = [&] { return machine::far_read8(m, machine::far_add(line, at)); };
    while (next() == ' ' || next() == '\t') ++at;
    while (!ends_line(next()) && next() != ' ' && next() != '\t') ++at;
    int used = 0;
    for (uint8_t c = next(); !ends_line(c) && used < k_line_room; c = next()) {
        room[used++] = char(c);
        ++at;
    }
    return std::string_view(room, size_t(used));
}

// Loads the driver, or says why not; gives whether it stays.
bool load(machine::Machine& m, machine::FarPtr line) {
    if (quavox::driver_loaded(m)) {
        say("Quavox Stereo driver is already loaded\n");
        return false;
    }
    char room[k_line_room];
    soundunit::LoadOptions options;
    char why[200];
    // The device driver has no environment: the card is named on its line.
    char rest[k_line_room];
    std::string_view blaster;
    bool blaster_given = false;
    std::string_view words =
        quavox::without_blaster_word(line_words(m, line, room), rest, sizeof rest, blaster, blaster_given);
    if (!quavox::read_load_words(words, k_other_words, options, why, sizeof why)) {
        say("QUAVOX: ");
        say(why);
        say("\n");
        return false;
    }
    char said[k_said_room];
    quavox::install_driver(m, options, blaster, said, sizeof said);
    char text[64];
    snprintf(text, sizeof text, "Quavox Stereo driver loaded: %u bytes resident\n",
             unsigned(realpc::near_offset(__resident_end)));
    say(text);
    say(said);
    say("\n");
    return true;
}

}  // namespace

extern "C" void quavox_device_init(uint32_t request_address) {
    // No start-up ran: the constructors of static objects run here.
    for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
    machine::Machine m;
    machine::FarPtr request{uint16_t(request_address >> 16), uint16_t(request_address)};
    machine::FarPtr line = machine::far_read_far(m, machine::far_add(request, k_request_line));
    bool stays = load(m, line);
    // Refused, the driver keeps nothing: DOS takes its memory back.
    machine::far_write16(m, machine::far_add(request, k_request_break),
                         stays ? realpc::near_offset(__resident_end) : 0);
    machine::far_write16(m, machine::far_add(request, k_request_break + 2), realpc::code_segment());
    machine::far_write16(m, machine::far_add(request, k_request_status), stays ? k_status_done : k_status_failed);
}
