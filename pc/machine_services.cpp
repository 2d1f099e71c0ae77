// The console services a program sees (machine/console.h), on the emulated
// PC: each one is the console's.
#include "machine/machine.h"
#include "pc/machine.h"

namespace machine {

void console_write_char(Machine& m, char c) { m.console().write_char(c); }

}  // namespace machine
