#include "driver/driver.h"

namespace {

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
    h.data = pc::FarPtr{get16(b + 10), get16(b + 8)};
    h.aux = get32(b + 12);
    h.frames = int32_t(get32(b + 16));
    return h;
}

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

SoundHeader read_sound_header(const pc::Memory& memory, pc::FarPtr block) {
    uint8_t bytes[k_sound_header_bytes];
    memory.read_block(pc::linear(block), bytes, sizeof bytes);
    return sound_header_from_bytes(bytes);
}

void write_sound_header(pc::Memory& memory, pc::FarPtr block, const SoundHeader& header) {
    uint8_t bytes[k_sound_header_bytes];
    sound_header_to_bytes(header, bytes);
    memory.write_block(pc::linear(block), bytes, sizeof bytes);
}

int find_driver(const pc::Memory& memory, DriverInfo& info) {
    // Read the table directly: DOS's vector service is not what the driver's
    // own documentation promises to keep.
    pc::FarPtr entry = memory.read_far(k_driver_vector_address);
    for (uint16_t i = 0; i < 16; ++i) {
        uint8_t byte = memory.read8(pc::far_add(entry, uint16_t(2 + i)));
        if (byte >= 'a' && byte <= 'z') byte = uint8_t(byte - 'a' + 'A');
        if (byte != uint8_t(k_driver_signature[i])) return 0;
    }
    for (uint16_t i = 0; i < 6; ++i) {
        uint8_t low = memory.read8(pc::far_add(entry, uint16_t(18 + 2 * i)));
        info.values[i] = int16_t(int8_t(low));
    }
    info.status = pc::far_add(entry, 30);
    return 1;
}

void driver_call(pc::Machine& machine, int function, uint8_t al, uint8_t bl, uint8_t bh) {
    pc::Regs regs;
    regs.set_ah(uint8_t(function));
    regs.set_al(al);
    regs.set_bl(bl);
    regs.set_bh(bh);
    machine.interrupts.raise(k_driver_interrupt, regs);
}

void driver_set_sound(pc::Machine& machine, pc::FarPtr sound) {
    pc::Regs regs;
    regs.set_ah(uint8_t(k_fn_set_sound));
    regs.set_al(0);
    regs.dx = sound.seg;
    regs.bx = sound.off;
    machine.interrupts.raise(k_driver_interrupt, regs);
}

int level_to_volume(int level) {
    if (level <= 0) return 0;
    for (int v = 1; v < 16; ++v)
        if (VolumeTable[v] >= level) return v;
    return 15;  // a level above the table's top shows the top volume
}
