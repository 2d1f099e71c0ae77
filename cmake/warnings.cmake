# The compiler warnings of both builds, the host's and the DOS build's, and
# -Werror where CI asks for it: one list, included by each top-level
# CMakeLists. The warnings are for C and C++; the DOS build's assembler
# sources get none of them.
option(QUAVOX_WERROR "Treat compiler warnings as errors (CI's builds)" OFF)
set(QUAVOX_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
  -Wnull-dereference -Wformat=2)
# Warnings about classes: GCC warns that C has no use for them.
set(QUAVOX_CXX_WARNINGS -Wnon-virtual-dtor -Woverloaded-virtual)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${QUAVOX_WARNINGS}>")
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${QUAVOX_CXX_WARNINGS}>")
if(QUAVOX_WERROR)
  add_compile_options(-Werror)
endif()
