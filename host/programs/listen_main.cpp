/*
 * Runs listen's entry on the emulated PC and returns its exit code.
 */
#include "listen/entry.h"
#include "host/run.h"

int main(int argc, char** argv) { return host::run("listen", listen::listen_main, argc, argv); }
