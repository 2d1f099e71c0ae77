// QUAVOX.COM: loads the resident driver, or unloads it (QUAVOX /U). All of
// this file is transient: DOS function 31h keeps only the resident part.
#include <string_view>

#include "dos/quavox/resident.h"
#include "realpc/real_machine.h"
#include "soundunit/core/layout.h"
#include "soundunit/core/load_options.h"

namespace {

constexpr int k_tick_interrupt = 0x1C;
constexpr uint16_t k_environment_word = 0x2C;  // in the program segment prefix
constexpr int k_tail_room = 128;
constexpr int k_standard_handles = 5;  // input, output, error, auxiliary, printer
constexpr char k_unload_word[] = "/U";

// DOS function 49h: a memory block back to DOS.
void dos_free_block(uint16_t segment) {
    dosrt::IntRegs r;
    r.ax = 0x4900;
    r.es = segment;
    dosrt_int21(&r);
}

// DOS function 31h: ends the program and keeps its first `paragraphs`.
[[noreturn]] void dos_keep_resident(uint16_t paragraphs, int code) {
    dosrt::IntRegs r;
    r.ax = uint16_t(0x3100 | (code & 0xFF));
    r.dx = paragraphs;
    dosrt_int21(&r);
    dosrt_exit(code);  // not reached
}

machine::FarPtr ours(const void* p) { return machine::FarPtr{realpc::code_segment(), realpc::near_offset(p)}; }

machine::FarPtr read_far(machine::Machine& m, machine::FarPtr p) {
    return machine::FarPtr{machine::far_read16(m, machine::far_add(p, 2)), machine::far_read16(m, p)};
}

uint32_t as_word32(machine::FarPtr p) { return uint32_t(p.off) | (uint32_t(p.seg) << 16); }

// The driver whose entry the vector 65h points at carries the signature.
bool driver_loaded(machine::Machine& m, machine::FarPtr entry) {
    for (uint16_t i = 0; i < soundunit::k_signature_bytes; ++i) {
        machine::FarPtr at = machine::far_add(entry, uint16_t(soundunit::k_entry_signature + i));
        if (machine::far_read8(m, at) != uint8_t(soundunit::k_unit_signature[i])) return false;
    }
    return true;
}

int unload(machine::Machine& m) {
    machine::FarPtr entry = machine::get_vector(m, soundunit::k_unit_interrupt);
    if (!driver_loaded(m, entry)) {
        machine::console_write(m, "Quavox Stereo driver is not loaded\n");
        return 1;
    }
    // The copy in memory is this program's own image: its handlers and
    // saved vectors lie at the offsets they have here. Only while both its
    // vectors still lead to it can it go without cutting another program's
    // chain.
    machine::FarPtr tick = machine::get_vector(m, k_tick_interrupt);
    machine::FarPtr own_tick{entry.seg, realpc::near_offset(reinterpret_cast<const void*>(&quavox_tick))};
    if (entry.off != realpc::near_offset(quavox_entry) || !machine::same_address(tick, own_tick)) {
        machine::console_write(m, "Quavox Stereo driver cannot be unloaded: another program has hooked a vector after it\n");
        return 1;
    }
    machine::FarPtr previous_tick = read_far(m, machine::FarPtr{entry.seg, realpc::near_offset(&quavox_previous_tick)});
    machine::FarPtr previous_call = read_far(m, machine::FarPtr{entry.seg, realpc::near_offset(&quavox_previous_call)});
    machine::disable_interrupts(m);
    machine::set_vector(m, k_tick_interrupt, previous_tick);
    machine::set_vector(m, soundunit::k_unit_interrupt, previous_call);
    machine::enable_interrupts(m);
    // Gone, the driver leaves no signature for a client to find.
    machine::far_fill(m, entry, 0, soundunit::k_entry_code);
    dos_free_block(entry.seg);
    machine::console_write(m, "Quavox Stereo driver unloaded\n");
    return 0;
}

// The command tail as one line of words.
std::string_view join_words(int argc, char** argv, char* room) {
    size_t used = 0;
    for (int i = 1; i < argc; ++i) {
        for (const char* c = argv[i]; *c && used + 2 < size_t(k_tail_room); ++c) room[used++] = *c;
        room[used++] = ' ';
    }
    return std::string_view(room, used);
}

bool is_unload(int argc, char** argv) {
    if (argc != 2) return false;
    const char* w = argv[1];
    return w[0] == k_unload_word[0] && (w[1] == 'U' || w[1] == 'u') && w[2] == 0;
}

[[noreturn]] void stay_resident(machine::Machine& m, const soundunit::LoadOptions& options) {
    soundunit::UnitCore& unit = quavox::make_unit(options.voices);
    machine::FarPtr entry = ours(quavox_entry);
    soundunit::unit_load(unit, entry, options, soundunit::start_level(options, -1));
    soundunit::unit_set_engaged(unit, options.engaged);

    quavox_previous_call = as_word32(machine::get_vector(m, soundunit::k_unit_interrupt));
    quavox_previous_tick = as_word32(machine::get_vector(m, k_tick_interrupt));
    machine::disable_interrupts(m);
    machine::set_vector(m, soundunit::k_unit_interrupt, entry);
    machine::set_vector(m, k_tick_interrupt, ours(reinterpret_cast<const void*>(&quavox_tick)));
    machine::enable_interrupts(m);

    // The environment is not needed resident: back to DOS, and the program
    // segment prefix no longer names it.
    machine::FarPtr environment_word{dosrt_psp_segment, k_environment_word};
    uint16_t environment = machine::far_read16(m, environment_word);
    if (environment != 0) dos_free_block(environment);
    machine::far_write16(m, environment_word, 0);

    auto paragraphs = uint16_t(reinterpret_cast<uintptr_t>(__resident_paragraphs));
    machine::console_print(m, "Quavox Stereo driver loaded: %u bytes resident\n", unsigned(paragraphs) * 16u);
    // The standard handles stay open in a resident program's table: closed,
    // so that a file its output went to is not held open (nor its place in
    // it kept) while the driver stays.
    for (int handle = 0; handle < k_standard_handles; ++handle) machine::dos_close(m, handle);
    dos_keep_resident(paragraphs, 0);
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (is_unload(argc, argv)) return unload(m);
    if (driver_loaded(m, machine::get_vector(m, soundunit::k_unit_interrupt))) {
        machine::console_write(m, "Quavox Stereo driver is already loaded\n");
        return 1;
    }
    char tail[k_tail_room];
    std::string_view words = join_words(argc, argv, tail);
    soundunit::LoadOptions options;
    soundunit::WordFault fault;
    if (!soundunit::parse_driver_options(words, soundunit::DriverWords::profile, options, fault)) {
        char why[200];
        soundunit::fault_text(fault, fault.word, k_unload_word, why, sizeof why);
        machine::console_print(m, "QUAVOX: %s\n", why);
        return 1;
    }
    stay_resident(m, options);
}
