/*
 * Puts the driver in place at load and tells whether one is already there. Installing builds the
 * unit first, then saves the two old vectors, swaps in the driver's own and tries the card last. A
 * missing or refused card does not stop the load: the message in `said` is the only sign of it.
 */
#include "dos/quavox/load.h"

#include <stdio.h>

#include "dos/quavox/blaster.h"
#include "dos/quavox/card_setup.h"
#include "dos/quavox/resident.h"
#include "realpc/real_machine.h"
#include "soundunit/core/layout.h"
#include "soundunit/core/unit.h"

namespace quavox {

machine::FarPtr ours(const void* p) { return machine::FarPtr{realpc::code_segment(), realpc::near_offset(p)}; }

// Offset in the low half, segment in the high: 1234:0100 becomes 0x12340100. In memory that is
// offset word first, the order in which unloading reads the saved vectors back.
uint32_t as_word32(machine::FarPtr p) { return uint32_t(p.off) | (uint32_t(p.seg) << 16); }

bool driver_loaded(machine::Machine& m, machine::FarPtr entry) {
    for (uint16_t i = 0; i < soundunit::k_signature_bytes; ++i) {
        machine::FarPtr at = machine::far_add(entry, uint16_t(soundunit::k_entry_signature + i));
        if (machine::far_read8(m, at) != uint8_t(soundunit::k_unit_signature[i])) return false;
    }
    return true;
}

bool driver_loaded(machine::Machine& m) { return driver_loaded(m, machine::get_vector(m, soundunit::k_unit_interrupt)); }

bool read_load_words(std::string_view words, const char* other, soundunit::LoadOptions& options, char* why,
                     size_t room) {
    soundunit::WordFault fault;
    if (soundunit::parse_driver_options(words, soundunit::DriverWords::profile, options, fault)) return true;
    soundunit::fault_text(fault, fault.word, other, why, room);
    return false;
}

namespace {

void set_up_card(machine::Machine& m, soundunit::UnitCore& unit, std::string_view text, char* said, size_t room) {
    BlasterSettings where;
    std::string_view bad;
    if (text.empty()) {
        snprintf(said, room, "No BLASTER setting: no sound, time kept by the timer");
    } else if (text == "NONE" || text == "none") {
        snprintf(said, room, "BLASTER=NONE: no sound, time kept by the timer");
    } else if (!parse_blaster(text, where, bad)) {
        // `bad` tells the two failures apart: empty when a setting is missing, otherwise the piece
        // that was not understood. A view has no closing zero, hence the explicit length.
        if (bad.empty()) snprintf(said, room, "BLASTER lacks the port, IRQ or DMA (A220 I7 D1): no sound");
        else snprintf(said, room, "BLASTER: '%.*s' is not understood: no sound", int(bad.size()), bad.data());
    } else {
        card_setup(m, resident_card(), where, unit, said, room);
    }
}

}  // namespace

void install_driver(machine::Machine& m, const soundunit::LoadOptions& options, std::string_view blaster, char* said,
                    size_t room) {
    soundunit::UnitCore& unit = make_unit(options.voices);
    machine::FarPtr entry = ours(quavox_entry);
    soundunit::unit_load(unit, entry, options, soundunit::start_level(options, -1));
    soundunit::unit_set_engaged(unit, options.engaged);

    // Read before the vectors are replaced; afterwards these would hold the driver's own
    // addresses, and unloading would restore those.
    quavox_previous_call = as_word32(machine::get_vector(m, soundunit::k_unit_interrupt));
    quavox_previous_tick = as_word32(machine::get_vector(m, k_tick_interrupt));
    machine::disable_interrupts(m);
    machine::set_vector(m, soundunit::k_unit_interrupt, entry);
    machine::set_vector(m, k_tick_interrupt, ours(reinterpret_cast<const void*>(&quavox_tick)));
    machine::enable_interrupts(m);
    // Until the card runs, the tick handler just hooked advances the unit's time.
    set_up_card(m, unit, blaster, said, room);
}

}  // namespace quavox
