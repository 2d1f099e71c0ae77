# The DOS build as a step of this one, where its tools are on the machine, so
# that the demo diskettes carry the DOS programs and the DOS tests find what
# they run: in ${CMAKE_BINARY_DIR}/dos, the one DOS build of this host build
# (bin/ the user's programs, test-programs/ the tests'). Without the tools
# the host build goes on and the diskettes say what they lack. A build that
# packages (make deb) takes the programs of another build's DOS folder
# instead of making them a second time: QUAVOX_DOS_FROM names it.
option(QUAVOX_DOS "Make the DOS programs too, where the DOS build's tools are there" ON)
set(QUAVOX_DOS_FROM "" CACHE PATH "A host build's DOS folder to take the DOS programs from, instead of making them")
if(QUAVOX_DOS_FROM)
  set(QUAVOX_DOS_BUILD_DIR ${QUAVOX_DOS_FROM})
else()
  set(QUAVOX_DOS_BUILD_DIR ${CMAKE_BINARY_DIR}/dos)
endif()
set(QUAVOX_DOS_BIN_DIR ${QUAVOX_DOS_BUILD_DIR}/bin)
set(QUAVOX_DOS_TEST_BIN_DIR ${QUAVOX_DOS_BUILD_DIR}/test-programs)
set(QUAVOX_DOS_PROGRAMS_STAMP ${QUAVOX_DOS_BUILD_DIR}/programs.stamp)
set(QUAVOX_DOS_MADE OFF)
set(quavox_no_dos_why "the DOS build is off (QUAVOX_DOS=OFF)")
if(QUAVOX_DOS_FROM)
  if(NOT EXISTS ${QUAVOX_DOS_PROGRAMS_STAMP})
    message(FATAL_ERROR "No DOS programs in ${QUAVOX_DOS_FROM} (QUAVOX_DOS_FROM): make dos makes them")
  endif()
  set(QUAVOX_DOS_MADE ON)
elseif(QUAVOX_DOS)
  include(${CMAKE_CURRENT_LIST_DIR}/dos-tools.cmake)
  if(QUAVOX_DOS_TOOLS_FOUND)
    set(QUAVOX_DOS_MADE ON)
  else()
    string(JOIN " " missing ${QUAVOX_DOS_TOOLS_MISSING})
    set(quavox_no_dos_why "the packages ${missing} are missing (scripts/install-deps.sh dos installs them)")
    message(STATUS "No DOS programs in this build: ${quavox_no_dos_why}")
  endif()
endif()

if(QUAVOX_DOS_MADE AND NOT QUAVOX_DOS_FROM)
  include(ExternalProject)
  # Built every time (the DOS build knows what is up to date), with the
  # same warnings as this one.
  ExternalProject_Add(dos_programs
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/dos
    BINARY_DIR ${QUAVOX_DOS_BUILD_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/dos-toolchain.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel -DQUAVOX_WERROR=${QUAVOX_WERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${QUAVOX_DOS_PROGRAMS_STAMP}
    USES_TERMINAL_BUILD ON)
elseif(NOT QUAVOX_DOS_MADE)
  # make dos asks for the DOS programs by name: where they cannot be made,
  # it fails saying why. Nothing else depends on this target.
  add_custom_target(dos_programs
    COMMAND ${CMAKE_COMMAND} -E echo "No DOS programs: ${quavox_no_dos_why}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

# The demo diskettes as images too, where mtools is there.
find_program(QUAVOX_MFORMAT mformat)
find_program(QUAVOX_MCOPY mcopy)
set(QUAVOX_IMAGES_DIR ${CMAKE_BINARY_DIR}/samples/images)
if(QUAVOX_MFORMAT AND QUAVOX_MCOPY)
  set(QUAVOX_IMAGES_MADE ON)
else()
  set(QUAVOX_IMAGES_MADE OFF)
  message(STATUS "No diskette images in this build: mtools is missing (scripts/install-deps.sh dos installs it)")
endif()
