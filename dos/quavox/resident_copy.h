#pragma once
#include "machine/machine.h"

// Where QUAVOX.COM finds a copy of the driver that is already resident.
// Vector 65h leads to it unless another program has hooked the vector
// since; then DOS's memory blocks are searched for it. Transient.
namespace quavox {

// The entry E of a resident copy (either form), or a null pointer when
// there is none. `through_vector` tells whether vector 65h leads to it.
machine::FarPtr resident_copy(machine::Machine& m, bool& through_vector);

}  // namespace quavox
