# Lays out the demo distribution: one folder per diskette, named by the label
# that INSTALL.DAT asks for, holding the files the list puts on it.
# Run as: cmake -DSOURCE_DIR=... -DSOUNDS_DIR=... -DOUT_DIR=... -P make_distribution.cmake
foreach(var SOURCE_DIR SOUNDS_DIR OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_distribution.cmake needs -D${var}=...")
  endif()
endforeach()

# Text files of the diskettes end their lines in CR LF, as DOS wrote them.
function(write_dos_text path text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

# The driver files are small stand-ins: the emulated PC loads the sound unit
# itself, so their content is never run, only installed.
set(driver_note "is the Quavox Stereo resident driver of this demo distribution.\nOn the emulated PC the driver is the sound unit itself; this file only has\nto be where CONFIG.SYS, AUTOEXEC.BAT or QVOX.BAT says.\n")

file(REMOVE_RECURSE "${OUT_DIR}")
file(READ "${SOURCE_DIR}/INSTALL.DAT.txt" list_text)
file(READ "${SOURCE_DIR}/README.txt" readme_text)
string(REPLACE "\r" "" list_text "${list_text}")
string(REPLACE "\n" ";" lines "${list_text}")

set(first_disk "")
set(disk "")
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
    continue()
  endif()
  if(disk STREQUAL "")
    message(FATAL_ERROR "INSTALL.DAT names ${entry} before any diskette label")
  endif()
  string(REPLACE "\\" "/" relative "${entry}")
  get_filename_component(folder "${disk}/${relative}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(entry MATCHES "^SOUNDS\\\\(.*)$")
    if(NOT EXISTS "${SOUNDS_DIR}/${CMAKE_MATCH_1}")
      message(FATAL_ERROR "demo sound ${CMAKE_MATCH_1} is missing from ${SOUNDS_DIR}")
    endif()
    file(COPY_FILE "${SOUNDS_DIR}/${CMAKE_MATCH_1}" "${disk}/${relative}" ONLY_IF_DIFFERENT)
  elseif(entry STREQUAL "README")
    write_dos_text("${disk}/README" "${readme_text}")
  elseif(entry STREQUAL "QUAVOX.SYS" OR entry STREQUAL "QUAVOX.COM")
    write_dos_text("${disk}/${entry}" "${entry} ${driver_note}")
  else()
    message(FATAL_ERROR "INSTALL.DAT names ${entry}, which the demo distribution does not have")
  endif()
endforeach()

# The list itself is read from the first diskette, where install starts.
write_dos_text("${first_disk}/INSTALL.DAT" "${list_text}")
