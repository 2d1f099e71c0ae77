#pragma once
// What the benchmarks share: a whole emulated PC in memory, folders of many
// files, sound files and a sound unit behind vector 65h, as the programs
// find them when they run.
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "soundunit/sound_unit.h"
#include "support/test_machine.h"

namespace bench {

using namespace driver;

// A sound file: header (kind 1, flags, rate, length and frames of the data),
// then data_bytes bytes of a quiet saw tooth.
inline std::string sound_file(uint16_t rate, uint32_t data_bytes, uint8_t flags = 0) {
    std::string bytes(k_sound_header_bytes + size_t(data_bytes), '\0');
    SoundHeader h;
    h.kind = k_sound_kind;
    h.flags = flags;
    h.rate = rate;
    h.length = int32_t(data_bytes);
    h.frames = int32_t(data_bytes);
    sound_header_to_bytes(h, reinterpret_cast<uint8_t*>(bytes.data()));
    for (uint32_t i = 0; i < data_bytes; ++i) bytes[k_sound_header_bytes + i] = char(112 + (i % 32));
    return bytes;
}

// n sound files S0000.QV1, S0001.QV1, ... of a few KB each, written in a
// shuffled order so that nothing depends on the order the host lists them.
inline void write_numbered_sounds(const support::TempFolder& folder, int n) {
    for (int k = 0; k < n; ++k) {
        int i = int((uint32_t(k) * 7919u) % uint32_t(n));
        char name[16];
        std::snprintf(name, sizeof name, "S%04d.QV1", i);
        folder.write_file(name, sound_file(11025, 2000 + uint32_t(i)));
    }
}

// A machine with drive C: on a fresh folder, made current, and the sound
// unit loaded behind vector 65h (no audio output: tests move it by hand).
struct SoundMachine {
    explicit SoundMachine(const pc::MachineConfig& config = {}) : t(config) { machine::dos_select_drive(t.machine, 2); }

    soundunit::UnitOptions unit_options() {
        soundunit::UnitOptions o;
        o.holds_host_output = false;
        return o;
    }

    support::TestMachine t;
    support::TempFolder& c = t.mount_temp(2);
    soundunit::SoundUnit unit{t.machine, unit_options()};
};

}  // namespace bench
