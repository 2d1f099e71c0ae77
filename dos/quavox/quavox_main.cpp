// QUAVOX.COM: loads the resident driver, or unloads it (QUAVOX /U). All of
// this file is transient: DOS function 31h keeps only the resident part.
#include <string_view>

#include "dos/quavox/blaster.h"
#include "dos/quavox/card_setup.h"
#include "dos/quavox/load.h"
#include "dos/quavox/resident.h"
#include "dos/quavox/resident_copy.h"
#include "dos/quavox/trace.h"
#include "realpc/real_machine.h"
#include "soundunit/core/layout.h"
#include "soundunit/core/load_options.h"
#include "soundunit/core/trace_text.h"

namespace {

using quavox::as_word32;
using quavox::k_tick_interrupt;
using quavox::ours;

constexpr int k_dos_interrupt = 0x21;
constexpr uint16_t k_environment_word = 0x2C;  // in the program segment prefix
constexpr int k_tail_room = 128;
constexpr int k_standard_handles = 5;  // input, output, error, auxiliary, printer
constexpr char k_unload_word[] = "/U";
constexpr char k_trace_word[] = "TRACE=";
constexpr size_t k_trace_word_bytes = sizeof k_trace_word - 1;
// What the command takes besides the load options, for the bad word's message.
constexpr char k_other_words[] = "TRACE=FILE or /U";
constexpr char k_blaster_name[] = "BLASTER=";
constexpr int k_blaster_room = 80;
constexpr int k_said_room = 120;
constexpr char k_hooked_after[] = "Quavox Stereo driver cannot be unloaded: another program has hooked a vector after it\n";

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

machine::FarPtr read_far(machine::Machine& m, machine::FarPtr p) {
    return machine::FarPtr{machine::far_read16(m, machine::far_add(p, 2)), machine::far_read16(m, p)};
}

// A variable of the resident copy: the same image, so the same offset.
machine::FarPtr in_resident(uint16_t segment, const void* own) { return machine::FarPtr{segment, realpc::near_offset(own)}; }

// DOS function 50h: the process DOS takes the running one to be.
void dos_set_psp(uint16_t segment) {
    dosrt::IntRegs r;
    r.ax = 0x5000;
    r.bx = segment;
    dosrt_int21(&r);
}

// What the resident copy's trace still held (the calls of a program that
// ended while DOS was busy) goes to its file, which is then closed: as
// that process, whose handle it is.
void close_resident_trace(machine::Machine& m, uint16_t segment) {
    uint16_t handle = machine::far_read16(m, in_resident(segment, &quavox_trace_handle));
    uint16_t used = machine::far_read16(m, in_resident(segment, &quavox_trace_used));
    machine::FarPtr lost_at = in_resident(segment, &quavox_trace_lost);
    uint32_t lost = machine::far_read16(m, lost_at) | (uint32_t(machine::far_read16(m, machine::far_add(lost_at, 2))) << 16);
    dos_set_psp(segment);
    dosrt::IntRegs w;
    w.ax = 0x4202;  // at the end
    w.bx = handle;
    dosrt_int21(&w);
    if (used != 0) {
        w = dosrt::IntRegs();
        w.ax = 0x4000;
        w.bx = handle;
        w.cx = used;
        w.ds = segment;
        w.dx = realpc::near_offset(quavox_trace_buffer);
        dosrt_int21(&w);
    }
    if (lost != 0) {
        char line[64];
        size_t n = soundunit::trace_lost_text(lost, line, sizeof line - 1);
        line[n++] = '\n';
        machine::dos_write(m, handle, line, long(n));
    }
    machine::dos_close(m, handle);
    dos_set_psp(dosrt_psp_segment);
}

// QUAVOX.SYS has a device header at the start of its segment; DOS keeps
// it in its chain of devices for good.
bool loaded_as_device(machine::Machine& m, uint16_t segment) {
    for (uint16_t i = 0; i < sizeof quavox::k_device_name - 1; ++i) {
        if (machine::far_read8(m, machine::FarPtr{segment, uint16_t(quavox::k_header_name + i)}) !=
            uint8_t(quavox::k_device_name[i]))
            return false;
    }
    return true;
}

int unload(machine::Machine& m) {
    bool through_vector = false;
    machine::FarPtr entry = quavox::resident_copy(m, through_vector);
    if (machine::is_null(entry)) {
        machine::console_write(m, "Quavox Stereo driver is not loaded\n");
        return 1;
    }
    // The copy in memory is this program's own image: its handlers and
    // saved vectors lie at the offsets they have here. Only while all its
    // vectors still lead to it can it go without cutting another program's
    // chain.
    if (loaded_as_device(m, entry.seg)) {
        machine::console_write(m, "Quavox Stereo driver cannot be unloaded: it was loaded from CONFIG.SYS\n");
        return 1;
    }
    machine::FarPtr tick = machine::get_vector(m, k_tick_interrupt);
    machine::FarPtr own_tick{entry.seg, realpc::near_offset(reinterpret_cast<const void*>(&quavox_tick))};
    bool traces = machine::far_read8(m, in_resident(entry.seg, &quavox_trace_on)) != 0;
    machine::FarPtr own_dos{entry.seg, realpc::near_offset(reinterpret_cast<const void*>(&quavox_dos_hook))};
    bool dos_ours = !traces || machine::same_address(machine::get_vector(m, k_dos_interrupt), own_dos);
    if (!through_vector || entry.off != realpc::near_offset(quavox_entry) || !machine::same_address(tick, own_tick) ||
        !dos_ours) {
        machine::console_write(m, k_hooked_after);
        return 1;
    }
    quavox::Card card;
    machine::far_read_block(m, in_resident(entry.seg, &quavox::resident_card()), &card, sizeof card);
    machine::FarPtr own_card = in_resident(entry.seg, reinterpret_cast<const void*>(&quavox_card_stub));
    if (card.kind != quavox::CardKind::none &&
        !machine::same_address(machine::get_vector(m, quavox::card_vector(card)), own_card)) {
        machine::console_write(m, k_hooked_after);
        return 1;
    }
    quavox::card_remove(m, card);
    machine::FarPtr previous_tick = read_far(m, machine::FarPtr{entry.seg, realpc::near_offset(&quavox_previous_tick)});
    machine::FarPtr previous_call = read_far(m, machine::FarPtr{entry.seg, realpc::near_offset(&quavox_previous_call)});
    machine::FarPtr previous_dos = read_far(m, in_resident(entry.seg, &quavox_previous_dos));
    machine::disable_interrupts(m);
    machine::set_vector(m, k_tick_interrupt, previous_tick);
    machine::set_vector(m, soundunit::k_unit_interrupt, previous_call);
    if (traces) machine::set_vector(m, k_dos_interrupt, previous_dos);
    machine::enable_interrupts(m);
    if (traces) close_resident_trace(m, entry.seg);
    // Gone, the driver leaves no signature for a client to find.
    machine::far_fill(m, entry, 0, soundunit::k_entry_code);
    dos_free_block(entry.seg);
    machine::console_write(m, "Quavox Stereo driver unloaded\n");
    return 0;
}

bool is_trace_word(const char* w) {
    for (size_t i = 0; i < k_trace_word_bytes; ++i) {
        char c = w[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != k_trace_word[i]) return false;
    }
    return true;
}

// The command tail as one line of the unit's words; TRACE=FILE is the
// resident program's own and is left out.
std::string_view join_words(int argc, char** argv, char* room) {
    size_t used = 0;
    for (int i = 1; i < argc; ++i) {
        if (is_trace_word(argv[i])) continue;
        for (const char* c = argv[i]; *c && used + 2 < size_t(k_tail_room); ++c) room[used++] = *c;
        room[used++] = ' ';
    }
    return std::string_view(room, used);
}

// The file of TRACE=FILE, or null when there is none; a second TRACE= or
// one without a file is a fault, said as the unit's words' are.
const char* trace_file(int argc, char** argv, soundunit::WordFault& fault, bool& bad) {
    const char* file = nullptr;
    bad = false;
    for (int i = 1; i < argc; ++i) {
        if (!is_trace_word(argv[i])) continue;
        fault.word = argv[i];
        fault.repeated = file ? "trace file" : nullptr;
        file = argv[i] + k_trace_word_bytes;
        if (fault.repeated || *file == 0) {
            bad = true;
            return nullptr;
        }
    }
    return file;
}

// The trace file opened for appending, at load and as this process, whose
// handle stays with the resident part; -1 when it cannot be.
int open_trace(machine::Machine& m, const char* file) {
    int handle = machine::dos_open(m, file, machine::k_open_write);
    if (handle < 0) handle = machine::dos_create(m, file, 0);
    return handle;
}

// Calls are traced from now on: the file's handle, this process, where DOS
// says it is busy, and interrupt 21h for the end of a program.
void start_trace(machine::Machine& m, int handle) {
    dosrt::IntRegs r;
    r.ax = 0x3400;
    dosrt_int21(&r);
    quavox_trace_indos = uint32_t(r.bx) | (uint32_t(r.es) << 16);
    quavox_trace_handle = uint16_t(handle);
    quavox_trace_psp = dosrt_psp_segment;
    quavox_previous_dos = as_word32(machine::get_vector(m, k_dos_interrupt));
    quavox_trace_on = 1;
    machine::disable_interrupts(m);
    machine::set_vector(m, k_dos_interrupt, ours(reinterpret_cast<const void*>(&quavox_dos_hook)));
    machine::enable_interrupts(m);
}

bool is_unload_word(const char* w) { return w[0] == k_unload_word[0] && (w[1] == 'U' || w[1] == 'u') && w[2] == 0; }

// /U anywhere on the line asks for the unload, and is not a load word.
bool unload_asked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (is_unload_word(argv[i])) return true;
    return false;
}

// /U beside other words: neither an unload nor a load can be what was
// meant for certain, so nothing is done and the other words are named.
bool unload_alone(machine::Machine& m, int argc, char** argv) {
    bool alone = true;
    for (int i = 1; i < argc; ++i) {
        if (is_unload_word(argv[i])) continue;
        if (alone) machine::console_write(m, "QUAVOX: /U unloads the driver and takes no other word:");
        alone = false;
        machine::console_print(m, " '%s'", argv[i]);
    }
    if (!alone) machine::console_write(m, "\n");
    return alone;
}

// The value of BLASTER in the program's environment, into `out`; empty
// when it has none.
std::string_view environment_blaster(machine::Machine& m, char* out, size_t room) {
    uint16_t environment = machine::far_read16(m, machine::FarPtr{dosrt_psp_segment, k_environment_word});
    if (environment == 0) return {};
    constexpr uint16_t k_environment_limit = 0x8000;
    auto at = [&](uint16_t i) { return machine::far_read8(m, machine::FarPtr{environment, i}); };
    for (uint16_t start = 0; start < k_environment_limit && at(start) != 0;) {
        uint16_t i = 0;
        bool match = true;
        for (; k_blaster_name[i] && match; ++i) match = at(uint16_t(start + i)) == uint8_t(k_blaster_name[i]);
        uint16_t p = match ? uint16_t(start + i) : start;
        size_t n = 0;
        for (; p < k_environment_limit && at(p) != 0; ++p)
            if (match && n + 1 < room) out[n++] = char(at(p));
        if (match) return std::string_view(out, n);
        start = uint16_t(p + 1);
    }
    return {};
}

[[noreturn]] void stay_resident(machine::Machine& m, const soundunit::LoadOptions& options, int trace_handle,
                                std::string_view blaster, bool blaster_given) {
    char from_environment[k_blaster_room];
    if (!blaster_given) blaster = environment_blaster(m, from_environment, sizeof from_environment);
    char said[k_said_room];
    quavox::install_driver(m, options, blaster, said, sizeof said);
    if (trace_handle >= 0) start_trace(m, trace_handle);

    // The environment is not needed resident: back to DOS, and the program
    // segment prefix no longer names it.
    machine::FarPtr environment_word{dosrt_psp_segment, k_environment_word};
    uint16_t environment = machine::far_read16(m, environment_word);
    if (environment != 0) dos_free_block(environment);
    machine::far_write16(m, environment_word, 0);

    auto paragraphs = uint16_t(reinterpret_cast<uintptr_t>(trace_handle >= 0 ? __trace_paragraphs : __resident_paragraphs));
    machine::console_print(m, "Quavox Stereo driver loaded: %u bytes resident\n", unsigned(paragraphs) * 16u);
    machine::console_print(m, "%s\n", said);
    // The standard handles stay open in a resident program's table: closed,
    // so that a file its output went to is not held open (nor its place in
    // it kept) while the driver stays.
    for (int handle = 0; handle < k_standard_handles; ++handle) machine::dos_close(m, handle);
    dos_keep_resident(paragraphs, 0);
}

}  // namespace

extern "C" int dosrt_program_main(int argc, char** argv) {
    machine::Machine& m = realpc::machine();
    if (unload_asked(argc, argv)) return unload_alone(m, argc, argv) ? unload(m) : 1;
    bool through_vector = false;
    if (!machine::is_null(quavox::resident_copy(m, through_vector))) {
        machine::console_write(m, "Quavox Stereo driver is already loaded\n");
        return 1;
    }
    char tail[k_tail_room];
    char rest[k_tail_room];
    std::string_view blaster;
    bool blaster_given = false;
    std::string_view words = quavox::without_blaster_word(join_words(argc, argv, tail), rest, sizeof rest, blaster,
                                                          blaster_given);
    soundunit::LoadOptions options;
    soundunit::WordFault fault;
    bool bad_trace = false;
    const char* trace = trace_file(argc, argv, fault, bad_trace);
    char why[200];
    if (bad_trace) soundunit::fault_text(fault, fault.word, k_other_words, why, sizeof why);
    if (bad_trace || !quavox::read_load_words(words, k_other_words, options, why, sizeof why)) {
        machine::console_print(m, "QUAVOX: %s\n", why);
        return 1;
    }
    int trace_handle = -1;
    if (trace && (trace_handle = open_trace(m, trace)) < 0) {
        machine::console_print(m, "QUAVOX: cannot open the trace file %s\n", trace);
        return 1;
    }
    stay_resident(m, options, trace_handle, blaster, blaster_given);
}
