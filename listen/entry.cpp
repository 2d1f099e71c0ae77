#include "listen/entry.h"

#include "listen/listen.h"

int listen_main(pc::Machine& machine, const std::vector<std::string>& args) {
    // The state lives here, for the whole run; the program always ends
    // through quit_program or the driver check, never by returning.
    Listen l(machine);
    run_listen(l, args);
}
