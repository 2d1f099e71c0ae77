#pragma once
#include <memory>
#include <string>

#include "soundunit/sound_unit.h"

namespace host {

// The host's default audio device through SDL's audio subsystem; the sound
// unit's mixer fills the device's buffers from SDL's callback thread. Its
// start() gives 0 when there is no device to open; `why` then says why.
std::unique_ptr<soundunit::AudioOutput> make_sdl_output(std::string& why);

}  // namespace host
