#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/program.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/dos/dos.h"
#include "pc/frontend.h"
#include "pc/heap.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/memory_blocks.h"
#include "pc/screen.h"
#include "pc/stream_pool.h"
#include "pc/time_source.h"

namespace pc {

struct MachineConfig {
    int conventional_kb = 640;
    CpuClass cpu = CpuClass::i386;
    std::vector<uint16_t> printer_ports = {0x378};  // LPT1, LPT2, LPT3 in order
    int start_video_mode = 3;
    size_t heap_limit_bytes = 256 * 1024;
};

// What the machine looked like at the moment a program ended, before DOS put
// back the vectors it keeps: what the program left behind, for tests.
struct ProgramEnd {
    std::array<machine::FarPtr, 256> vectors{};
    bool interrupts_enabled = true;
    int exit_code = 0;
};

// Runs a program as DOS would: it gets its own image and heap and args as
// its arguments after the program's name; when it ends (by returning or by
// exit_program) DOS takes back its memory, closes its files and puts back
// the Ctrl-C and critical-error vectors it keeps. end, when given, gets what
// the program left.
int run_program(machine::Machine& machine, machine::ProgramMain main, const std::vector<std::string>& args,
                ProgramEnd* end = nullptr);

}  // namespace pc

namespace machine {

// The whole emulated PC: the seam's opaque machine, defined here. Members are built in the order listed, each from
// those before it.
class Machine {
public:
    Machine(pc::Frontend& frontend, pc::TimeSource& time, const pc::MachineConfig& config = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine's parts, for the host, the sound unit and tests; programs
    // reach them only through the seam's functions.
    const pc::MachineConfig& config() const { return config_; }
    pc::Frontend& frontend() { return frontend_; }
    pc::TimeSource& time() { return time_; }
    pc::Memory& memory() { return memory_; }
    const pc::Memory& memory() const { return memory_; }
    pc::Interrupts& interrupts() { return interrupts_; }
    pc::Cpu& cpu() { return cpu_; }
    pc::Screen& screen() { return screen_; }
    const pc::Screen& screen() const { return screen_; }
    pc::Console& console() { return console_; }
    pc::MemoryBlocks& blocks() { return blocks_; }
    const pc::MemoryBlocks& blocks() const { return blocks_; }
    pc::Heap& heap() { return heap_; }
    pc::Dos& dos() { return dos_; }
    pc::StreamPool& streams() { return streams_; }

    // Static data of the running program that it hands out by far address:
    // it lies in the program's own image, as DOS loaded it. Null when the
    // image is full.
    FarPtr program_static(uint16_t bytes);
    // Where DOS loaded the running program's image; 0 when none runs.
    uint16_t program_image_segment() const { return program_segment_; }
    // Whose a DOS memory block asked for now is: the running program's, or
    // resident between programs (a driver's, at boot).
    int block_owner() const { return program_running_ ? pc::k_program_owner : pc::k_resident_owner; }

private:
    friend int pc::run_program(Machine&, machine::ProgramMain, const std::vector<std::string>&, pc::ProgramEnd*);
    pc::MachineConfig config_;
    pc::Frontend& frontend_;
    pc::TimeSource& time_;
    pc::Memory memory_;
    pc::Interrupts interrupts_;
    pc::Cpu cpu_;
    pc::Screen screen_;
    pc::Console console_;
    pc::MemoryBlocks blocks_;
    pc::Heap heap_;
    pc::Dos dos_;
    pc::StreamPool streams_;
    bool program_running_ = false;
    uint16_t program_segment_ = 0;
    uint16_t program_static_used_ = 0;
};

}  // namespace machine

namespace pc {

// What exit_program throws on this machine: it unwinds to run_program,
// the only place that catches it, so program code never sees it.
struct ProgramExit {
    int code;
};

}  // namespace pc
