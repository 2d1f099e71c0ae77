#pragma once
#include <cstdint>

#include "machine/far_ptr.h"
#include "soundunit/core/unit_memory.h"

// A sound block read in place: the header lies in the program's memory. It
// is read when a voice starts, on the program's thread, as the real unit
// takes it then; whatever it says is bounded by the end of the address space.
// The samples are read in place while the sound plays.
namespace soundunit {

struct SoundFormat {
    bool stereo = false;
    bool sixteen_bit = false;  // signed little-endian; else 8-bit unsigned, 128 silence

    uint32_t sample_bytes() const { return sixteen_bit ? 2 : 1; }
    uint32_t frame_bytes() const { return sample_bytes() * (stereo ? 2 : 1); }
};

// Where a sound's frames start and how many of them may be played: no more
// than `length` bytes and `frames` frames, and only what lies below 1 MiB.
struct SoundExtent {
    uint32_t data = 0;  // linear address of the first frame
    uint32_t frames = 0;
};

SoundFormat read_format(const UnitMemory& memory, machine::FarPtr header);
SoundExtent read_extent(const UnitMemory& memory, machine::FarPtr header, SoundFormat format);

// One sample from bytes already read, scaled to 16 bits signed.
inline int32_t sample_at(const uint8_t* bytes, bool sixteen_bit) {
    if (!sixteen_bit) return (int32_t(bytes[0]) - 128) * 256;
    return int32_t(int8_t(bytes[1])) * 256 + bytes[0];  // the high byte signed
}

}  // namespace soundunit
