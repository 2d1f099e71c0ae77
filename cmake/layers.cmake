# The layers of the source tree and what each may include: the one place this
# graph is written (the build checks it, docs/LAYERS.md draws it). The files
# of a top folder may include their own folder, the folders listed after it,
# and the outside libraries listed after it; nothing else of the tree or of
# those libraries. A new folder is one line here.
set(QUAVOX_LAYERS machine dosrt textrules pc realpc driver soundunit listen volume install host dos tools)

set(QUAVOX_USES_machine)
set(QUAVOX_USES_dosrt)
set(QUAVOX_USES_textrules)
set(QUAVOX_USES_pc machine textrules)
set(QUAVOX_USES_realpc machine dosrt textrules)
set(QUAVOX_USES_driver machine)
set(QUAVOX_USES_soundunit pc machine)
set(QUAVOX_USES_listen driver machine)
set(QUAVOX_USES_volume driver machine)
set(QUAVOX_USES_install machine)
set(QUAVOX_USES_host listen volume install driver soundunit pc machine ncurses sdl)
set(QUAVOX_USES_dos listen volume install realpc machine)
set(QUAVOX_USES_tools driver sndfile samplerate cli11)

# Outside libraries, by the beginnings of the include names they are reached by.
set(QUAVOX_LIBRARIES ncurses sdl sndfile samplerate cli11)
set(QUAVOX_INCLUDES_ncurses ncursesw/ ncurses/ curses.h ncurses.h term.h)
set(QUAVOX_INCLUDES_sdl SDL2/ SDL.h SDL_)
set(QUAVOX_INCLUDES_sndfile sndfile.h)
set(QUAVOX_INCLUDES_samplerate samplerate.h)
set(QUAVOX_INCLUDES_cli11 CLI/)
