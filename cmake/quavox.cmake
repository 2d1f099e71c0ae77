# One static library per folder, made of every .cpp in it and in the
# folders it names as ROOMS, so that adding a source file needs no edit here.
function(quavox_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;ROOMS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(room IN LISTS ARG_ROOMS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  add_library(quavox_${name} STATIC ${srcs})
  target_include_directories(quavox_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(quavox_${name} PUBLIC ${ARG_DEPS})
  add_dependencies(quavox_${name} quavox_layers)
endfunction()

# A test executable per folder of tests/, made of every .cpp in it.
# SERIAL: its tests run alone (they measure in real time); LABEL: the
# label, when not the folder's name.
function(quavox_tests name)
  cmake_parse_arguments(ARG "SERIAL" "LABEL" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    QUAVOX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    QUAVOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUAVOX_SAMPLES_DIR="${CMAKE_BINARY_DIR}/samples")
  if(ARG_SERIAL)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
  endif()
endfunction()

# The layering of cmake/layers.cmake, checked before any library compiles:
# an include across the graph fails the build, naming the file and the line.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
set(layered_sources "")
foreach(layer IN LISTS QUAVOX_LAYERS)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${layer}/*.h ${PROJECT_SOURCE_DIR}/${layer}/*.hpp
    ${PROJECT_SOURCE_DIR}/${layer}/*.c ${PROJECT_SOURCE_DIR}/${layer}/*.cpp ${PROJECT_SOURCE_DIR}/${layer}/*.S)
  list(APPEND layered_sources ${files})
endforeach()
set(layers_stamp ${CMAKE_BINARY_DIR}/layers.checked)
add_custom_command(OUTPUT ${layers_stamp}
  COMMAND ${CMAKE_COMMAND} -DQUAVOX_SOURCE_ROOT=${PROJECT_SOURCE_DIR} -DQUAVOX_STAMP=${layers_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  DEPENDS ${layered_sources} ${PROJECT_SOURCE_DIR}/cmake/layers.cmake ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the includes against the layers"
  VERBATIM)
add_custom_target(quavox_layers ALL DEPENDS ${layers_stamp})
unset(layered_sources)
