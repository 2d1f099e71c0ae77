/*
 * Hands DOS-style install to the host runner, which supplies the machine.
 */
#include "install/entry.h"
#include "host/run.h"

int main(int argc, char** argv) { return host::run("install", install::install_main, argc, argv); }
