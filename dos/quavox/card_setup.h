#pragma once
#include <stddef.h>

#include "dos/quavox/blaster.h"
#include "dos/quavox/card.h"
#include "machine/machine.h"

// The card at load and at unload; transient, left behind by 31h.
namespace quavox {

// Finds the card the settings name, hooks its interrupt, unmasks its IRQ
// and starts it at the timer's rate. Gives 1 when it plays; 0 when no
// card answers there (the card stays `none`). Either way `said` gets the
// line that tells the user, without a line end.
int card_setup(machine::Machine& m, Card& card, const BlasterSettings& where, soundunit::UnitCore& unit,
               char* said, size_t room);

// Stops the card of a copy of the resident driver's record: its DMA, its
// speaker, the PIC mask bit and the vector as they were found.
void card_remove(machine::Machine& m, const Card& card);

}  // namespace quavox
