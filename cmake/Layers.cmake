# Code under src/ builds warning-free in the test command.
function(dendrell_src_warnings target)
  if(DENDRELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Headers most files read, parsed once per library or test program instead of
# once per file when DENDRELL_PCH is on. The JSON library alone takes seconds
# to parse, and a third of the files read it.
set(DENDRELL_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional>
  <string> <string_view> <unordered_map> <vector> <nlohmann/json.hpp>)
function(dendrell_precompile target)
  if(DENDRELL_PCH)
    target_precompile_headers(${target} PRIVATE ${DENDRELL_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# Jumbo builds for cold trees (the test command's): the files of a library or
# test program are compiled a batch at a time, so the std, JSON and Box2D
# headers they share are parsed once per batch instead of once per file.
# Off by default: an edit then recompiles one file, not its batch.
option(DENDRELL_UNITY "Compile the files of each library and test program in batches (cold builds)" OFF)
set(DENDRELL_UNITY_BATCH 16 CACHE STRING "Files per batch when DENDRELL_UNITY is on (0: the whole target)")
function(dendrell_unity target)
  if(DENDRELL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DENDRELL_UNITY_BATCH})
  endif()
endfunction()

# The play command builds the game's own libraries file by file, where a
# file sees only what it includes; in a batch it also sees what the files
# before it included. The test command's game tree turns this off, so that
# it builds the game as the play command does and the tests and tools in
# batches.
option(DENDRELL_UNITY_LIBRARIES "With DENDRELL_UNITY, batch the game's own libraries too (off: only tests and tools)" ON)
function(dendrell_unity_library target)
  if(DENDRELL_UNITY_LIBRARIES)
    dendrell_unity(${target})
  endif()
endfunction()

# One static library per source folder, sources found by glob so that new
# files need no edit here.
# The order of the calls is the layer order: the layer check and the test
# folders read it from the DENDRELL_LAYERS property.
function(dendrell_layer name)
  set_property(GLOBAL APPEND PROPERTY DENDRELL_LAYERS ${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  set(target dendrell_${name})
  set(deps)
  foreach(dep ${ARGN})
    if(TARGET dendrell_${dep})
      list(APPEND deps dendrell_${dep})
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${deps})
    dendrell_src_warnings(${target})
    dendrell_precompile(${target})
    dendrell_unity_library(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
endfunction()

# A part of the platform layer with the libraries it needs: its sources
# (under src/platform/) leave dendrell_platform for dendrell_platform_<name>,
# which links dendrell_platform. The layer check sees it as platform code.
function(dendrell_platform_part name)
  cmake_parse_arguments(PART "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM PART_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/platform/)
  get_target_property(core_srcs dendrell_platform SOURCES)
  list(REMOVE_ITEM core_srcs ${PART_SOURCES})
  set_property(TARGET dendrell_platform PROPERTY SOURCES ${core_srcs})
  set(target dendrell_platform_${name})
  add_library(${target} STATIC ${PART_SOURCES})
  target_link_libraries(${target} PUBLIC dendrell_platform ${PART_LIBS})
  dendrell_src_warnings(${target})
  dendrell_precompile(${target})
  dendrell_unity_library(${target})
endfunction()

# tests/<layer>/*.cpp (and in its subfolders) become test_<layer>; files
# ending in _x11.cpp need a display and become test_<layer>_x11, labelled x11
# (run under Xvfb).
function(dendrell_test_folder name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(unit_srcs)
  set(x11_srcs)
  foreach(src ${srcs})
    if(src MATCHES "_x11\\.cpp$")
      list(APPEND x11_srcs ${src})
    else()
      list(APPEND unit_srcs ${src})
    endif()
  endforeach()
  set(lib dendrell_${name})
  if(NOT TARGET ${lib})
    set(lib dendrell_sharing)
  endif()
  if(unit_srcs AND DENDRELL_UNIT_TESTS)
    add_executable(test_${name} ${unit_srcs} ${CMAKE_CURRENT_SOURCE_DIR}/WallClockForTests.cpp)
    target_link_libraries(test_${name} PRIVATE ${lib} dendrell_testsupport GTest::gmock GTest::gtest_main)
    dendrell_precompile(test_${name} <gtest/gtest.h> <gmock/gmock.h> <filesystem> <fstream>)
    dendrell_unity(test_${name})
    if(DENDRELL_UNIT_WHOLE_PROGRAMS)
      add_test(NAME test_${name} COMMAND test_${name})
      set_tests_properties(test_${name} PROPERTIES LABELS unit ENVIRONMENT "DENDRELL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    else()
      gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS unit ENVIRONMENT "DENDRELL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    endif()
    add_dependencies(unit_tests test_${name})
  endif()
  if(x11_srcs)
    add_executable(test_${name}_x11 ${x11_srcs} ${CMAKE_CURRENT_SOURCE_DIR}/WallClockForTests.cpp)
    target_link_libraries(test_${name}_x11 PRIVATE ${lib} dendrell_testsupport GTest::gmock GTest::gtest_main)
    dendrell_precompile(test_${name}_x11 <gtest/gtest.h> <gmock/gmock.h> <filesystem> <fstream>)
    dendrell_unity(test_${name}_x11)
    gtest_discover_tests(test_${name}_x11 DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS x11 RUN_SERIAL TRUE ENVIRONMENT "DENDRELL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
