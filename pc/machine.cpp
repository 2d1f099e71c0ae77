/*
 * Builds the emulated PC and takes one program on it from start to cleanup. run_program allocates
 * an image block, calls the program's main and then undoes what it left; program_static hands out
 * zeroed pieces of that image meanwhile. They share the image segment and the count of bytes used,
 * which is reset for each run. exit_program's exception is caught there and meets the same cleanup
 * as a plain return.
 */
#include "pc/machine.h"

#include "machine/memory.h"

namespace pc {

namespace {
// DOS itself and its buffers sit below this; the arena runs up to the end of
// conventional memory.
constexpr uint16_t k_arena_start_segment = 0x0800;
constexpr uint16_t k_program_image_paragraphs = 0x1000;  // 64 KB

// Clamped to 64..640 KB, then 64 paragraphs per KB: 640 gives segment 0xA000, 64 gives 0x1000,
// still above the arena's start.
uint16_t arena_end(int conventional_kb) {
    if (conventional_kb < 64) conventional_kb = 64;
    if (conventional_kb > 640) conventional_kb = 640;
    return uint16_t(conventional_kb * 64);
}
}  // namespace

}  // namespace pc

namespace machine {

Machine::Machine(pc::Frontend& frontend_in, pc::TimeSource& time_in, const pc::MachineConfig& config_in)
    : config_(config_in),
      frontend_(frontend_in),
      time_(time_in),
      interrupts_(memory_),
      cpu_(config_in.cpu),
      screen_(memory_, frontend_in, config_in.start_video_mode),
      console_(frontend_in, interrupts_, screen_),
      blocks_(pc::k_arena_start_segment, pc::arena_end(config_in.conventional_kb)),
      heap_(config_in.heap_limit_bytes),
      dos_(*this) {
    for (size_t i = 0; i < 3; ++i) {
        uint16_t port = i < config_.printer_ports.size() ? config_.printer_ports[i] : 0;
        machine::far_write16(*this, machine::far_add(machine::k_bios_printer_ports, uint16_t(2 * i)), port);
    }
    // Any handler added here gets a serial below the mark run_program takes later, so it outlives
    // each program.
    console_.install_default_break_handler();
    dos_.install_default_critical_error_handler();
}

FarPtr Machine::program_static(uint16_t bytes) {
    if (program_segment_ == 0) return machine::FarPtr{};
    uint32_t limit = uint32_t(pc::k_program_image_paragraphs) * 16;
    uint32_t start = (uint32_t(program_static_used_) + 15) & ~15u;  // paragraph-aligned
    if (start + bytes > limit) return machine::FarPtr{};
    // A count of 0x10000 would wrap to 0 and hand out the image's start again; held at 0xFFFF it
    // rounds up to the limit, and a further byte is refused.
    program_static_used_ = uint16_t(std::min<uint32_t>(start + bytes, 0xFFFF));
    memory_.fill(machine::linear(machine::FarPtr{program_segment_, uint16_t(start)}), 0, bytes);
    return machine::FarPtr{program_segment_, uint16_t(start)};
}

void exit_program(int code) { throw pc::ProgramExit{code}; }

FarPtr program_static(Machine& machine, uint16_t bytes) { return machine.program_static(bytes); }

}  // namespace machine

namespace pc {

int run_program(machine::Machine& m, machine::ProgramMain main, const std::vector<std::string>& args, ProgramEnd* end) {
    // DOS keeps the program's 22h-24h vectors in its PSP and puts them back.
    machine::FarPtr saved23 = m.interrupts().get_vector(0x23);
    machine::FarPtr saved24 = m.interrupts().get_vector(0x24);
    uint64_t handler_mark = m.interrupts().mark();
    m.program_running_ = true;
    // Stays 0 when the arena has no room for the image; program_static then returns null
    // throughout the run.
    m.program_segment_ = m.blocks().allocate(k_program_image_paragraphs, k_program_owner);
    m.program_static_used_ = 0;

    // C's argument list: the name first (this machine loads no file, so it
    // has none), a null at the end.
    std::vector<std::string> strings{std::string()};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into these strings, so the vector must be complete first: growing it could move
    // them.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int code = 0;
    try {
        code = main(m, int(strings.size()), argv.data());
    } catch (const ProgramExit& e) {
        code = e.code;
    }

    if (end) {
        // Read before the restores below, which would hide what the program left in 23h, 24h and
        // the interrupt flag.
        for (int v = 0; v < 256; ++v) end->vectors[size_t(v)] = m.interrupts().get_vector(v);
        end->interrupts_enabled = m.interrupts().enabled();
        end->exit_code = code;
    }

    m.interrupts().set_vector(0x23, saved23);
    m.interrupts().set_vector(0x24, saved24);
    m.interrupts().enable();
    m.streams().close_all(m);
    m.dos().close_all_files();
    m.heap().release_all();
    // Takes back the image block too, as it was allocated under the same owner.
    m.blocks().release_owned_by(k_program_owner);
    m.program_segment_ = 0;
    m.program_running_ = false;
    m.interrupts().remove_handlers_added_after(handler_mark);
    return code;
}

}  // namespace pc
