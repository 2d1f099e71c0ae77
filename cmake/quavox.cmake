# One static library per folder, made of every .cpp in it, so that adding a
# source file needs no edit here.
function(quavox_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(quavox_${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(quavox_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(quavox_${name} PUBLIC ${ARG_DEPS})
endfunction()

# A test executable per folder of tests/, made of every .cpp in it.
function(quavox_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
