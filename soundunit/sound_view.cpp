#include "soundunit/sound_view.h"

#include <algorithm>

#include "soundunit/layout.h"

namespace soundunit {

SoundFormat read_format(const pc::Memory& memory, machine::FarPtr header) {
    uint8_t flags = memory.read8(machine::far_add(header, k_header_flags));
    return SoundFormat{(flags & k_flag_stereo) != 0, (flags & k_flag_16bit) != 0};
}

SoundExtent read_extent(const pc::Memory& memory, machine::FarPtr header, SoundFormat format) {
    auto length = int32_t(memory.read32(machine::far_add(header, k_header_length)));
    auto frames = int32_t(memory.read32(machine::far_add(header, k_header_frames)));
    machine::FarPtr data = memory.read_far(machine::far_add(header, k_header_data));
    if (length <= 0 || frames <= 0) return {};
    // Not linear(): a segment and offset that reach past 1 MiB name bytes
    // that are not there, and those are not played.
    uint32_t start = uint32_t(data.seg) * 16 + data.off;
    if (start >= machine::k_address_space_bytes) return {};
    uint32_t inside = machine::k_address_space_bytes - start;
    uint32_t count = std::min({uint32_t(frames), uint32_t(length) / format.frame_bytes(),
                               inside / format.frame_bytes()});
    return SoundExtent{start, count};
}

}  // namespace soundunit
