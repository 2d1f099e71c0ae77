/*
 * Locates the resident sound driver, calls it through interrupt 65h and carries sound headers to
 * and from machine memory. find_driver must have given 1 before the calls are made, since they do
 * not check for the driver themselves. The info it fills copies the values but holds only the
 * address of the status block, which DriverStatus reads in place.
 */
#include "driver/driver.h"

namespace driver {

SoundHeader read_sound_header(machine::Machine& machine, machine::FarPtr block) {
    uint8_t bytes[k_sound_header_bytes];
    machine::far_read_block(machine, block, bytes, sizeof bytes);
    return sound_header_from_bytes(bytes);
}

void write_sound_header(machine::Machine& machine, machine::FarPtr block, const SoundHeader& header) {
    uint8_t bytes[k_sound_header_bytes];
    sound_header_to_bytes(header, bytes);
    machine::far_write_block(machine, block, bytes, sizeof bytes);
}

int find_driver(machine::Machine& machine, DriverInfo& info) {
    // Read the table directly: DOS's vector service is not what the driver's
    // own documentation promises to keep.
    machine::FarPtr entry = machine::far_read_far(machine, machine::FarPtr{0, uint16_t(k_driver_vector_address)});
    for (uint16_t i = 0; i < k_signature_bytes; ++i) {
        uint8_t byte = machine::far_read8(machine, machine::far_add(entry, uint16_t(k_entry_signature + i)));
        // Only the driver's byte is folded, so k_driver_signature must stay in upper case.
        if (byte >= 'a' && byte <= 'z') byte = uint8_t(byte - 'a' + 'A');
        if (byte != uint8_t(k_driver_signature[i])) return 0;
    }
    for (uint16_t i = 0; i < k_driver_values; ++i) {
        uint8_t low = machine::far_read8(machine, machine::far_add(entry, uint16_t(k_entry_values + 2 * i)));
        // Just the low byte counts, with its sign: a word of 0x00FF gives -1.
        info.values[i] = int16_t(int8_t(low));
    }
    info.status = machine::far_add(entry, k_entry_status);
    return 1;
}

void driver_call(machine::Machine& machine, int function, uint8_t al, uint8_t bl, uint8_t bh) {
    machine::Regs regs;
    regs.set_ah(uint8_t(function));
    regs.set_al(al);
    regs.set_bl(bl);
    regs.set_bh(bh);
    machine::call_interrupt(machine, k_driver_interrupt, regs);
}

void driver_set_sound(machine::Machine& machine, machine::FarPtr sound) {
    machine::Regs regs;
    regs.set_ah(uint8_t(k_fn_set_sound));
    regs.set_al(0);
    // The sound's far address goes in DX:BX.
    regs.dx = sound.seg;
    regs.bx = sound.off;
    machine::call_interrupt(machine, k_driver_interrupt, regs);
}

int level_to_volume(int level) {
    if (level <= 0) return 0;
    // Takes the lowest volume whose level reaches the one given: 12 gives 4, as VolumeTable[3] is
    // 11 and VolumeTable[4] is 15.
    for (int v = 1; v < 16; ++v)
        if (VolumeTable[v] >= level) return v;
    return 15;  // a level above the table's top shows the top volume
}

}  // namespace driver
