#pragma once
#include "tools/synth.h"

namespace tools::synth {

// Two bars of kick, snare and hi-hat at 120 beats a minute. The tails of the
// last hits wrap round to the start, so that the loop joins without a seam.
Track drum_loop(int rate_hz);

}  // namespace tools::synth
