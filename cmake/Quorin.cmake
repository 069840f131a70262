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
endfunction()

# quorin_test(<target> DEPS ...)
# One test program from every .cpp in the calling folder, run by CTest with a
# fresh data folder and the project's resources.
# What every test run gets: the resource folders, and the leak checker's
# list of what libraries keep for the life of the process.
set(QUORIN_TEST_ENVIRONMENT
  "QUORIN_RESOURCES=${PROJECT_SOURCE_DIR}/resources;QUORIN_GENERATED_RESOURCES=${PROJECT_BINARY_DIR}/resources;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/leak_suppressions.txt")

function(quorin_test target)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${Q_DEPS} quorin_test_support)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES
    ENVIRONMENT "${QUORIN_TEST_ENVIRONMENT}"
    TIMEOUT 900)
endfunction()

# quorin_bench(<target> DEPS ...): a Google Benchmark program from the listed sources.
function(quorin_bench target)
  cmake_parse_arguments(Q "" "" "DEPS;SOURCES" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${Q_SOURCES})
  target_link_libraries(${target} PRIVATE ${Q_DEPS} benchmark::benchmark)
endfunction()
