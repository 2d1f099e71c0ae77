/*
 * Starts volume through the shared runner, passing its arguments along unchanged.
 */
#include "volume/entry.h"
#include "host/run.h"

int main(int argc, char** argv) { return host::run("volume", volume::volume_main, argc, argv); }
