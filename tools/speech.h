#pragma once
#include "tools/synth.h"

namespace tools::synth {

// "Hello, world" by formant synthesis: a glottal pulse train and aspiration
// noise through a cascade of formant resonators that glide between the
// targets of each sound.
Track spoken_phrase(int rate_hz);

}  // namespace tools::synth
