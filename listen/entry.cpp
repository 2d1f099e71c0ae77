#include "listen/entry.h"

#include "listen/listen.h"

namespace listen {

int listen_main(machine::Machine& machine, int argc, char** argv) {
    // The state lives here, for the whole run; the program always ends
    // through quit_program or the driver check, never by returning.
    Listen l(machine);
    run_listen(l, argc > 1 ? argv[1] : nullptr);
}

}  // namespace listen
