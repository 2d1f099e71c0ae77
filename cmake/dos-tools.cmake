# The tools of the DOS build: clang for 16-bit code, lld, llvm's objcopy, nm
# and readelf, and libstdc++'s 32-bit headers (g++-multilib). Read by the DOS
# toolchain, which needs them all, and by the host build, which makes the DOS
# programs too where they are there.
# Sets QUAVOX_DOS_TOOLS_FOUND, QUAVOX_DOS_TOOLS_MISSING (the packages that
# would bring what is missing) and QUAVOX_DOS_MULTILIB_DIR.
find_program(QUAVOX_DOS_CXX NAMES clang++ clang++-14)
find_program(QUAVOX_DOS_CC NAMES clang clang-14)
find_program(QUAVOX_DOS_LINKER NAMES ld.lld ld.lld-14)
find_program(QUAVOX_DOS_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 objcopy)
# The resident driver's size and its check that nothing resident reaches
# what 31h gives back.
find_program(QUAVOX_DOS_NM NAMES llvm-nm llvm-nm-14)
find_program(QUAVOX_DOS_READELF NAMES llvm-readelf llvm-readelf-14)
# The version is whichever g++-multilib the machine has (the newest).
file(GLOB quavox_multilib_dirs LIST_DIRECTORIES true /usr/include/x86_64-linux-gnu/c++/*/32)
list(SORT quavox_multilib_dirs COMPARE NATURAL ORDER DESCENDING)
set(QUAVOX_DOS_MULTILIB_DIR "")
if(quavox_multilib_dirs)
  list(GET quavox_multilib_dirs 0 QUAVOX_DOS_MULTILIB_DIR)
endif()

set(QUAVOX_DOS_TOOLS_MISSING "")
if(NOT QUAVOX_DOS_CXX OR NOT QUAVOX_DOS_CC)
  list(APPEND QUAVOX_DOS_TOOLS_MISSING clang)
endif()
if(NOT QUAVOX_DOS_LINKER)
  list(APPEND QUAVOX_DOS_TOOLS_MISSING lld)
endif()
if(NOT QUAVOX_DOS_OBJCOPY OR NOT QUAVOX_DOS_NM OR NOT QUAVOX_DOS_READELF)
  list(APPEND QUAVOX_DOS_TOOLS_MISSING llvm)
endif()
if(NOT QUAVOX_DOS_MULTILIB_DIR)
  list(APPEND QUAVOX_DOS_TOOLS_MISSING g++-multilib)
endif()
if(QUAVOX_DOS_TOOLS_MISSING)
  set(QUAVOX_DOS_TOOLS_FOUND OFF)
else()
  set(QUAVOX_DOS_TOOLS_FOUND ON)
endif()
