// The sound block header as bytes: plain data, shared with the tools.
#include "driver/driver.h"

namespace driver {

namespace {

// Low byte first, put together byte by byte, so neither the host's byte order nor p's alignment
// matters: 34 12 reads as 0x1234.
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) { return uint32_t(get16(p)) | (uint32_t(get16(p + 2)) << 16); }
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

}  // namespace

SoundHeader sound_header_from_bytes(const uint8_t b[k_sound_header_bytes]) {
    SoundHeader h;
    h.kind = b[0];
    h.flags = b[1];
    h.rate = get16(b + 2);
    h.length = int32_t(get32(b + 4));
    // The offset is stored first, at byte 8, and the segment at 10, but FarPtr takes the segment
    // first, so the reads are swapped.
    h.data = machine::FarPtr{get16(b + 10), get16(b + 8)};
    h.aux = get32(b + 12);
    h.frames = int32_t(get32(b + 16));
    return h;
}

// The inverse of sound_header_from_bytes, offset for offset: change both together.
void sound_header_to_bytes(const SoundHeader& h, uint8_t b[k_sound_header_bytes]) {
    b[0] = h.kind;
    b[1] = h.flags;
    put16(b + 2, h.rate);
    put32(b + 4, uint32_t(h.length));
    put16(b + 8, h.data.off);
    put16(b + 10, h.data.seg);
    put32(b + 12, h.aux);
    put32(b + 16, uint32_t(h.frames));
}

}  // namespace driver
