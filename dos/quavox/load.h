#pragma once
#include <stddef.h>

#include <string_view>

#include "machine/machine.h"
#include "soundunit/core/load_options.h"

// What both forms of the driver do once, at load: QUAVOX.COM before DOS
// function 31h, QUAVOX.SYS in its init request. Transient: left behind.
namespace quavox {

constexpr int k_tick_interrupt = 0x1C;
// QUAVOX.SYS's device name, in its header (device.S) at offset 10.
constexpr char k_device_name[] = "QUAVOX$ ";
constexpr uint16_t k_header_name = 10;

// The driver whose entry vector 65h points at carries the signature.
bool driver_loaded(machine::Machine& m, machine::FarPtr entry);
bool driver_loaded(machine::Machine& m);

// The load-line words as the host's profile reads them; on a fault, the
// host's message (without "QUAVOX: " and the line end) in `why`. `other`
// names what else this form of the driver takes.
bool read_load_words(std::string_view words, const char* other, soundunit::LoadOptions& options, char* why,
                     size_t room);

// The unit laid out at its entry point E and the driver behind vectors
// 65h and 1Ch; the vectors found there are kept for unloading. Then the
// sound card that `blaster` names (BLASTER's text; empty: none, "NONE"
// likewise) started, and in `said` the line that tells the user which it
// plays on or why it plays none (without a line end).
void install_driver(machine::Machine& m, const soundunit::LoadOptions& options, std::string_view blaster, char* said,
                    size_t room);

machine::FarPtr ours(const void* p);
uint32_t as_word32(machine::FarPtr p);

}  // namespace quavox
