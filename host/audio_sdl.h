#pragma once
#include <functional>
#include <memory>
#include <string>

#include "soundunit/sound_unit.h"

namespace host {

// The host's default audio device through SDL's audio subsystem, opened
// only at the first driver call that needs sound, so that a program that
// plays nothing never touches it; the sound unit's mixer fills the device's
// buffers from SDL's callback thread. When the device cannot be opened then,
// `no_device` hears why (once) and the unit plays on into nothing, its
// sounds ending on time. A device lost while it plays makes error() say so,
// and the unit plays on the same way.
std::unique_ptr<soundunit::AudioOutput> make_device_output(std::function<void(const std::string& why)> no_device);

}  // namespace host
