/*
 * Turns a sound's header in the unit's memory into what a starting voice needs, the format first,
 * because its frame size converts the header's byte length into whole frames.
 */
#include "soundunit/core/sound_view.h"

#include "soundunit/core/layout.h"

namespace soundunit {

SoundFormat read_format(const UnitMemory& memory, machine::FarPtr header) {
    uint8_t flags = read8(memory, machine::far_add(header, k_header_flags));
    return SoundFormat{(flags & k_flag_stereo) != 0, (flags & k_flag_16bit) != 0};
}

SoundExtent read_extent(const UnitMemory& memory, machine::FarPtr header, SoundFormat format) {
    auto length = int32_t(read32(memory, machine::far_add(header, k_header_length)));
    auto frames = int32_t(read32(memory, machine::far_add(header, k_header_frames)));
    machine::FarPtr data = read_far(memory, machine::far_add(header, k_header_data));
    // Both are read as signed, so a value with its top bit set ends here as an empty extent.
    if (length <= 0 || frames <= 0) return {};
    // Not linear(): a segment and offset that reach past 1 MiB name bytes
    // that are not there, and those are not played.
    uint32_t start = uint32_t(data.seg) * 16 + data.off;
    if (start >= machine::k_address_space_bytes) return {};
    uint32_t inside = machine::k_address_space_bytes - start;
    uint32_t count = uint32_t(frames);
    // The smallest of three limits wins. For 16-bit stereo at 4 bytes a frame, a length of 10
    // holds 2 frames even if the header says 5.
    if (uint32_t(length) / format.frame_bytes() < count) count = uint32_t(length) / format.frame_bytes();
    if (inside / format.frame_bytes() < count) count = inside / format.frame_bytes();
    return SoundExtent{start, count};
}

}  // namespace soundunit
