# Real-mode DOS executables: clang's 16-bit code (a 386 or later), linked by
# lld with the runtime's linker script, turned into an MZ file by objcopy.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

include(${CMAKE_CURRENT_LIST_DIR}/dos-tools.cmake)
if(NOT QUAVOX_DOS_TOOLS_FOUND)
  string(JOIN " " missing ${QUAVOX_DOS_TOOLS_MISSING})
  message(FATAL_ERROR "The DOS build needs the packages ${missing} (scripts/install-deps.sh installs them)")
endif()
set(CMAKE_CXX_COMPILER ${QUAVOX_DOS_CXX})
set(CMAKE_C_COMPILER ${QUAVOX_DOS_CC})
set(CMAKE_ASM_COMPILER ${QUAVOX_DOS_CC})

# Without -march=i386 clang emits cmov, which DOSBox's processor lacks.
set(quavox_dos_target "--target=i386-unknown-none -march=i386 -m16 -fno-pic")
set(CMAKE_ASM_FLAGS_INIT "${quavox_dos_target}")
set(CMAKE_C_FLAGS_INIT "${quavox_dos_target} -ffreestanding")

# C++ library: libstdc++'s header-only parts (g++-multilib's 32-bit
# configuration) over glibc's i386 declarations; every definition the
# programs link comes from dosrt/. _GNU_SOURCE is what g++ itself defines
# for libstdc++.
set(quavox_multilib_dir ${QUAVOX_DOS_MULTILIB_DIR})
get_filename_component(quavox_gcc_version ${quavox_multilib_dir} DIRECTORY)
get_filename_component(quavox_gcc_version ${quavox_gcc_version} NAME)
set(quavox_dos_includes
  "-nostdinc++ -D_GNU_SOURCE"
  "-isystem /usr/include/c++/${quavox_gcc_version}"
  "-isystem /usr/include/x86_64-linux-gnu/c++/${quavox_gcc_version}/32"
  "-isystem /usr/include/x86_64-linux-gnu"
  "-isystem /usr/include")
string(JOIN " " quavox_dos_includes ${quavox_dos_includes})
set(CMAKE_CXX_FLAGS_INIT "${quavox_dos_target} -ffreestanding -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-threadsafe-statics ${quavox_dos_includes}")

set(CMAKE_CXX_LINK_EXECUTABLE
  "${QUAVOX_DOS_LINKER} <LINK_FLAGS> --gc-sections --no-check-sections <OBJECTS> <LINK_LIBRARIES> -o <TARGET>")
