#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "pc/machine.h"
#include "soundunit/level_keeper.h"
#include "soundunit/core/unit.h"
#include "soundunit/pc_memory.h"
#include "soundunit/output_lock.h"
#include "soundunit/sound_unit.h"
#include "soundunit/trace.h"

namespace soundunit {

// The unit's state. The program thread calls the handler; the audio thread
// renders; the output lock's thread sets `engaged` once the output is free.
// They share only single bytes of the status block in emulated memory
// (whose bytes are atomic): the audio thread writes `playing` and reads
// `level`. Everything else the other threads touch is guarded by `mutex`,
// which is held only for one call or one block of output and never over a
// file-system call.
struct SoundUnit::Impl {
    Impl(machine::Machine& machine, const UnitOptions& options);
    ~Impl();

    // The interrupt 65h handler.
    void handle(machine::Regs& regs);

    // With no `out`, the time passes and no samples are made.
    void render(int16_t* out, int frames);

    void install();
    bool refresh_engaged();  // with `mutex` held; true when it changed
    void output_freed();     // on the output lock's thread
    void sound_needed();     // on the program's thread, before a call that needs sound
    void note_error(const std::string& error);

    machine::Machine& machine;
    const UnitOptions options;
    PcUnitMemory memory;
    machine::FarPtr entry;
    uint16_t block_segment = 0;  // 0: not in a DOS block
    machine::FarPtr previous_vector;

    mutable std::mutex mutex;
    UnitCore core;  // the unit's rules, guarded by `mutex`
    OutputLock lock;
    std::function<void()> listener;
    std::function<void()> call_listener;
    std::function<void()> sound_listener;  // called once, then cleared
    std::function<void()> hand_off_listener;  // the program's thread only
    std::string error;

    Trace trace;
    bool trace_failed = false;
    LevelKeeper keeper;
    int level_given = -1;  // the level at load or last set with set_level
};

}  // namespace soundunit
