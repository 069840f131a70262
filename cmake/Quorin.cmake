# Helpers every folder uses, so that a folder's CMakeLists.txt says only what
# it depends on.

find_package(PkgConfig REQUIRED)

# quorin_library(<target> [DEPS public...] [PRIVATE_DEPS private...])
# One static library from every .cpp in the calling folder but main.cpp. Sources include
# each other from the project root: #include "platform/dispatch/queue.h".
function(quorin_library target)
  cmake_parse_arguments(Q "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")  # an entry point is a program, not library code
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${Q_DEPS} PRIVATE ${Q_PRIVATE_DEPS})
  # For the layer checks (cmake/Layers.cmake): which folder the target is.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${target} PROPERTY QUORIN_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY QUORIN_LIBRARIES ${target})
  if(folder IN_LIST QUORIN_LIGHT_FOLDERS)
    quorin_build_light(${target} -O1)
  endif()
endfunction()

# Lighter optimisation for a target in the optimised build (the sanitizer
# build is -O1 throughout). Later -O options win over the build type's.
function(quorin_build_light target level)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:${level}>)
endfunction()

# Test code: -Og in the optimised build. The sanitized build compiles it at
# -O0: instrumented test bodies, run once each, cost far more to optimise
# than they gain at run time; the code under test stays at -O1.
function(quorin_build_test_code target)
  quorin_build_light(${target} -Og)
  if(QUORIN_CHECKED_BUILD)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# quorin_test(<target> DEPS ... [TIER screen|road] [SANITIZED_SHARDS n] [BOTH_VECTOR_PATHS]
#             [COST seconds] [ALONE file.cpp...])
# One test program from every .cpp in the calling folder, run by CTest with a
# fresh data folder and the project's resources; in a sanitized build, as n
# shards when SANITIZED_SHARDS is given. TIER is its CTest label (default
# unit): `unit` tests one area's code, `screen` drives screens on stand-in
# windows, `road` plays the program itself (slow: minutes). `scripts/test
# --quick` runs the unit and screen tiers. COST is about how many seconds
# the program takes on one core of the optimised build: CTest starts the
# costliest tests first (a fresh build has no timings of its own), so a run
# on few cores does not end on one long program alone. BOTH_VECTOR_PATHS runs the program
# a second time as <target>_scalar, with the kernels' hand-written wide
# vector paths off (QUORIN_SIMD=scalar, platform/pix/wide_vectors.h): the
# same checks hold both paths to the same results.
# What every test run gets: the resource folders, the source folder (for
# tests that read the code itself, such as the string tables' keys), the
# leak checker's list of what libraries keep for the life of the process,
# and the race checker's list of reports that come from inside system
# libraries. The checkers keep their summaries of suppressed reports to
# themselves: programs that tests run read their own output.
set(QUORIN_TEST_ENVIRONMENT
  "QUORIN_RESOURCES=${PROJECT_SOURCE_DIR}/resources;QUORIN_GENERATED_RESOURCES=${PROJECT_BINARY_DIR}/resources;QUORIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/leak_suppressions.txt:print_suppressions=0;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/race_suppressions.txt:print_suppressions=0:second_deadlock_stack=1")

# The GoogleTest headers, compiled once by the test support library and
# reused by every test program. A precompiled header is only taken with the
# flags it was made with, so the test code leaves the position-independence
# flag to the compiler's default on both sides.
function(quorin_test_pch target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(target STREQUAL quorin_test_support)
    target_precompile_headers(${target} PUBLIC <gtest/gtest.h> <gmock/gmock.h>)
  else()
    target_precompile_headers(${target} REUSE_FROM quorin_test_support)
  endif()
endfunction()

# Test programs are unity builds: their sources compiled QUORIN_TEST_UNITY
# at a time, one compiler run paying for the shared headers (0 or 1: each
# on its own). Sources of a program share one translation unit, so the
# helpers of one file's anonymous namespace meet those of the others: give
# a helper a name that says what it does in its file. A file that cannot
# yet share is listed under ALONE in its quorin_test call.
set(QUORIN_TEST_UNITY 8 CACHE STRING "Sources of a test program compiled together (0 or 1: each alone)")
function(quorin_test_unity target)
  cmake_parse_arguments(Q "" "" "ALONE" ${ARGN})
  if(QUORIN_TEST_UNITY GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUORIN_TEST_UNITY})
    foreach(file IN LISTS Q_ALONE)
      set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

function(quorin_test target)
  cmake_parse_arguments(Q "BOTH_VECTOR_PATHS" "SHARDS;SANITIZED_SHARDS;TIER;COST" "DEPS;ALONE" ${ARGN})
  if(NOT Q_COST)
    set(Q_COST 0)
  endif()
  if(NOT Q_TIER)
    set(Q_TIER unit)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${Q_DEPS} quorin_test_support)
  # Test bodies are many small functions run once: compile them for speed
  # of building, from one precompiled GoogleTest header, several at a time.
  quorin_build_test_code(${target})
  quorin_test_pch(${target})
  quorin_test_unity(${target} ALONE ${Q_ALONE})
  # The limit only ends a hung program: a shared machine runs the suite many
  # times slower than an idle one, and sanitized builds slower again.
  if(QUORIN_CHECKED_BUILD)
    set(timeout 5400)
  else()
    set(timeout 1800)
  endif()
  # A program that would be the suite's long pole (or, sanitized, outlast
  # the time limit) runs as GoogleTest shards, separate CTest tests that can
  # run side by side.
  if(QUORIN_CHECKED_BUILD)
    set(shards "${Q_SANITIZED_SHARDS}")
  else()
    set(shards "${Q_SHARDS}")
  endif()
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    math(EXPR shard_cost "${Q_COST} / ${shards}")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}_shard${shard} COMMAND ${target})
      set_tests_properties(${target}_shard${shard} PROPERTIES
        ENVIRONMENT "${QUORIN_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
        TIMEOUT ${timeout} LABELS ${Q_TIER} COST ${shard_cost})
    endforeach()
    return()
  endif()
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "${QUORIN_TEST_ENVIRONMENT}"
    TIMEOUT ${timeout} LABELS ${Q_TIER} COST ${Q_COST})
  if(Q_BOTH_VECTOR_PATHS)
    add_test(NAME ${target}_scalar COMMAND ${target})
    set_tests_properties(${target}_scalar PROPERTIES
      ENVIRONMENT "${QUORIN_TEST_ENVIRONMENT};QUORIN_SIMD=scalar"
      TIMEOUT ${timeout} LABELS ${Q_TIER} COST ${Q_COST})
  endif()
endfunction()


# quorin_bench(<target> DEPS ...): a Google Benchmark program from the listed sources.
function(quorin_bench target)
  cmake_parse_arguments(Q "" "" "DEPS;SOURCES" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${Q_SOURCES})
  target_link_libraries(${target} PRIVATE ${Q_DEPS} benchmark::benchmark)
endfunction()
