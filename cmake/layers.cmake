# The layers of the source tree and what each may include: the one place this
# graph is written (the build checks it, docs/LAYERS.md draws it). The files
# of a layer may include their own layer, the layers listed after it, and the
# outside libraries listed after it; nothing else of the tree or of those
# libraries. A layer is a folder; one inside another (host/terminal) is a room
# of its own, and its files are not the outer layer's. A new folder is one
# line here.
set(QUAVOX_LAYERS machine dosrt textrules clib pc realpc driver soundunit/core soundunit listen volume install host/terminal host dos tools)
# The layers that see only the seam, and so build unchanged for both
# machines: the DOS build compiles each of them over realpc.
set(QUAVOX_PROGRAM_LAYERS driver listen volume install)

set(QUAVOX_USES_machine)
set(QUAVOX_USES_dosrt)
set(QUAVOX_USES_textrules)
# The seam's C library (streams, standard output) over the seam's own DOS
# services, once for both machines; each machine compiles it in and gives
# it the pool of streams and the bytes of standard output.
set(QUAVOX_USES_clib machine textrules)
set(QUAVOX_USES_pc clib machine textrules)
set(QUAVOX_USES_realpc clib machine dosrt textrules)
set(QUAVOX_USES_driver machine)
# The unit's rules, which both machines compile: plain C++ that allocates
# nothing and sees memory only through the view each machine gives.
set(QUAVOX_USES_soundunit/core machine)
set(QUAVOX_USES_soundunit soundunit/core pc machine textrules)
set(QUAVOX_USES_listen driver machine)
set(QUAVOX_USES_volume driver machine)
set(QUAVOX_USES_install machine)
# The terminal: terminfo screen, keys, signals; it knows the PC's screen and
# keys, nothing of the profile or the programs.
set(QUAVOX_USES_host/terminal pc machine ncurses)
set(QUAVOX_USES_host host/terminal listen volume install driver soundunit soundunit/core pc machine textrules ncurses sdl)
set(QUAVOX_USES_dos listen volume install soundunit/core realpc dosrt machine)
set(QUAVOX_USES_tools driver sndfile samplerate cli11)

# Outside libraries, by the beginnings of the include names they are reached by.
set(QUAVOX_LIBRARIES ncurses sdl sndfile samplerate cli11)
set(QUAVOX_INCLUDES_ncurses ncursesw/ ncurses/ curses.h ncurses.h term.h)
set(QUAVOX_INCLUDES_sdl SDL2/ SDL.h SDL_)
set(QUAVOX_INCLUDES_sndfile sndfile.h)
set(QUAVOX_INCLUDES_samplerate samplerate.h)
set(QUAVOX_INCLUDES_cli11 CLI/)
