# Lays out the demo distribution: one folder per diskette, named by the label
# that INSTALL.DAT asks for, holding the files the list puts on it, with the
# installer on the first. The DOS programs come from the DOS build; one it
# did not make is left off the diskettes and out of the list, and README
# says so: no diskette carries a file named as a program that is not one.
# Run as: cmake -DSOURCE_DIR=... -DSOUNDS_DIR=... -DDOS_BIN_DIR=... -DOUT_DIR=... -P make_distribution.cmake
# (DOS_BIN_DIR empty: no DOS build; DOS_MISSING_WHY says why, for README.)
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR SOUNDS_DIR DOS_BIN_DIR OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_distribution.cmake needs -D${var}=...")
  endif()
endforeach()

# Text files of the diskettes end their lines in CR LF, as DOS wrote them.
function(write_dos_text path text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

set(dos_programs INSTALL.EXE LISTEN.EXE VOLUME.EXE QUAVOX.SYS QUAVOX.COM)
set(missing "")
foreach(program IN LISTS dos_programs)
  if(DOS_BIN_DIR STREQUAL "" OR NOT EXISTS "${DOS_BIN_DIR}/${program}")
    list(APPEND missing ${program})
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(READ "${SOURCE_DIR}/INSTALL.DAT.txt" list_text)
file(READ "${SOURCE_DIR}/README.txt" readme_text)
string(REPLACE "\r" "" list_text "${list_text}")
string(REPLACE "\n" ";" lines "${list_text}")

set(first_disk "")
set(disk "")
set(kept_lines "")
foreach(line IN LISTS lines)
  string(REPLACE " " "" entry "${line}")
  string(TOUPPER "${entry}" entry)
  if(entry STREQUAL "")
    continue()
  endif()
  if(entry MATCHES "^\\[(.*)\\]$")
    set(disk "${OUT_DIR}/${CMAKE_MATCH_1}")
    file(MAKE_DIRECTORY "${disk}")
    if(first_disk STREQUAL "")
      set(first_disk "${disk}")
    endif()
    string(APPEND kept_lines "${line}\n")
    continue()
  endif()
  if(disk STREQUAL "")
    message(FATAL_ERROR "INSTALL.DAT names ${entry} before any diskette label")
  endif()
  string(REPLACE "\\" "/" relative "${entry}")
  get_filename_component(folder "${disk}/${relative}" DIRECTORY)
  if(entry MATCHES "^SOUNDS\\\\(.*)$")
    if(NOT EXISTS "${SOUNDS_DIR}/${CMAKE_MATCH_1}")
      message(FATAL_ERROR "demo sound ${CMAKE_MATCH_1} is missing from ${SOUNDS_DIR}")
    endif()
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${SOUNDS_DIR}/${CMAKE_MATCH_1}" "${disk}/${relative}")
  elseif(entry STREQUAL "README")
    set(readme_path "${disk}/README")
  elseif(entry IN_LIST missing)
    continue()
  elseif(entry IN_LIST dos_programs)
    file(COPY_FILE "${DOS_BIN_DIR}/${entry}" "${disk}/${entry}")
  else()
    message(FATAL_ERROR "INSTALL.DAT names ${entry}, which the demo distribution does not have")
  endif()
  string(APPEND kept_lines "${line}\n")
endforeach()

# The installer is run from the first diskette and is not installed.
if(NOT "INSTALL.EXE" IN_LIST missing)
  file(COPY_FILE "${DOS_BIN_DIR}/INSTALL.EXE" "${first_disk}/INSTALL.EXE")
endif()

# README: its contents without what is missing, and why it is.
set(MISSING "")
set(DRIVERS "QUAVOX.SYS and QUAVOX.COM are this distribution's own driver. A PC with
the Quavox Stereo unit itself loads the driver that came with the unit.\n\n")
if("INSTALL.EXE" IN_LIST missing)
  set(DRIVERS "")
  if(NOT DEFINED DOS_MISSING_WHY OR DOS_MISSING_WHY STREQUAL "")
    set(DOS_MISSING_WHY "the DOS build's tools were missing")
  endif()
  set(MISSING "\nThe DOS programs are not on these diskettes: in the build that made them
${DOS_MISSING_WHY}.
The installer of the Linux build copies the sounds all the same, but
neither LISTEN and VOLUME for a DOS PC nor a driver file, so the line it
writes into CONFIG.SYS or AUTOEXEC.BAT loads nothing.\n")
elseif("QUAVOX.SYS" IN_LIST missing)
  set(MISSING "\nQUAVOX.SYS is not on these diskettes yet: have the driver loaded through
AUTOEXEC.BAT or by hand with QVOX.BAT, which load QUAVOX.COM.\n")
endif()
string(CONFIGURE "${readme_text}" readme_text @ONLY)
foreach(program IN LISTS missing)
  string(REGEX REPLACE "\n +${program} +[^\n]*" "" readme_text "${readme_text}")
endforeach()
if(DEFINED readme_path)
  write_dos_text("${readme_path}" "${readme_text}")
endif()

# The list itself is read from the first diskette, where install starts.
write_dos_text("${first_disk}/INSTALL.DAT" "${kept_lines}")
