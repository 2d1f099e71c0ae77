# After QUAVOX.COM or QUAVOX.SYS is linked: reports its resident size, and
# fails the build when resident code or data refers to anything past the
# resident part and its trace room (which DOS takes back), as an inline
# function's copy taken from a transient file would. What runs before DOS
# takes it back (QUAVOX.COM's start-up stub, QUAVOX.SYS's device header and
# routines, which call init) is left out.
#   cmake -DELF=... -DNAME=... -DNM=... -DREADELF=... -DREPORT=... -P resident_check.cmake
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "resident check: ${NM} failed on ${ELF}")
endif()
foreach(name __resident_end __startup_end __trace_end)
  string(REGEX MATCH "([0-9a-fA-F]+) [A-Za-z] ${name}\n" found "${symbols}")
  if(NOT found)
    message(FATAL_ERROR "resident check: no ${name} in ${ELF}")
  endif()
  math(EXPR ${name} "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
endforeach()

execute_process(COMMAND ${READELF} -r --wide ${ELF} OUTPUT_VARIABLE relocations RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "resident check: ${READELF} failed on ${ELF}")
endif()
string(REPLACE "\n" ";" lines "${relocations}")
set(in_resident FALSE)
set(faults "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Relocation section '([^']+)'")
    set(in_resident FALSE)
    if(CMAKE_MATCH_1 STREQUAL ".rel.resident" OR CMAKE_MATCH_1 STREQUAL ".rel.trace_room")
      set(in_resident TRUE)
    endif()
    continue()
  endif()
  if(NOT in_resident OR NOT line MATCHES "^([0-9a-fA-F]+) +[0-9a-fA-F]+ +[A-Z0-9_]+ +([0-9a-fA-F]+) +(.*)$")
    continue()
  endif()
  math(EXPR at "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
  math(EXPR target "0x${CMAKE_MATCH_2}" OUTPUT_FORMAT DECIMAL)
  set(symbol "${CMAKE_MATCH_3}")
  if(at LESS __startup_end)
    continue()
  endif()
  # The paragraph counts are numbers, not places; the trace room, right
  # after the resident part, is kept with it whenever the driver traces,
  # and the resident part reaches it only then.
  if(target GREATER_EQUAL __trace_end AND NOT symbol MATCHES "^__(resident|trace)_paragraphs")
    list(APPEND faults "${symbol}")
  endif()
endforeach()
if(faults)
  list(REMOVE_DUPLICATES faults)
  message(FATAL_ERROR "${NAME}: resident code refers to what DOS takes back: ${faults}")
endif()

math(EXPR paragraphs "${__resident_end} / 16")
if(NAME STREQUAL "QUAVOX.COM")
  set(text "${NAME}: ${__resident_end} bytes resident (${paragraphs} paragraphs, the 256-byte PSP included), ${__trace_end} with TRACE=")
else()
  set(text "${NAME}: ${__resident_end} bytes resident (${paragraphs} paragraphs)")
endif()
message(STATUS "${text}")
file(WRITE ${REPORT} "${__resident_end}\n")
