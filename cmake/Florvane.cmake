# Helpers that keep every library's CMakeLists to a list of sources and links.

# fv_library(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library (or an interface library when there are no sources) whose
# public headers live in include/<target>/.
function(fv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# fv_test_settings(<target>)
# What test and benchmark sources compile with besides the tree's flags: the
# same optimisation, but in RelWithDebInfo only -g1 debug information (line
# tables and function names, enough for backtraces and sanitizer reports),
# also when the tree asks for full information (FV_FULL_DEBUG_INFO).
function(fv_test_settings target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# fv_unity(<target> [<source>...])
# Compiles the target's sources a few at a time in one translation unit, so
# that the headers they share (gtest, the library's templates) are parsed and
# instantiated once per group rather than once per file. Test and benchmark
# binaries only: their files stay apart in the source tree and keep their own
# anonymous namespaces. Binaries whose sources are each heavy (a whole
# application's runtime) say NO_UNITY, so that no group becomes one long step;
# the sources listed after the target (ALONE in fv_tests and fv_bench, held to
# the binary's sources by fv_check_alone) are compiled on their own, for files
# whose file-local names another file of the binary also uses.
set(FV_UNITY_BATCH 4 CACHE STRING "Test and benchmark sources compiled together in one unity group (0: none)")
function(fv_unity target)
  if(FV_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FV_UNITY_BATCH})
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# fv_check_alone(<target> [<source>...])
# Stops the configuration when a source named after ALONE is not one of the
# target's sources: a misspelt or moved name would otherwise leave the file it
# meant in a unity group without a word.
function(fv_check_alone target)
  get_target_property(sources ${target} SOURCES)
  set(known)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE)
    list(APPEND known "${path}")
  endforeach()
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    if(NOT path IN_LIST known)
      message(FATAL_ERROR "${target}: ALONE names ${source}, which is not among the binary's sources")
    endif()
  endforeach()
endfunction()

# fv_tests(<library> [NAME <binary>] SOURCES ... [DEPS ...] [LABELS ...] [PROPERTIES ...]
#          [NO_UNITY] [ALONE <source>...])
# One GoogleTest binary, <library>-tests unless NAME says otherwise, linked with
# the library and the shared test support; every test carries the library's
# label and the extra test PROPERTIES (for example RESOURCE_LOCK or ENVIRONMENT).
function(fv_tests lib)
  cmake_parse_arguments(ARG "NO_UNITY" "NAME" "SOURCES;DEPS;LABELS;PROPERTIES;ALONE" ${ARGN})
  set(exe ${lib}-tests)
  if(ARG_NAME)
    set(exe ${ARG_NAME})
  endif()
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${lib} ${ARG_DEPS} suite-testing GTest::gtest GTest::gmock GTest::gtest_main)
  fv_test_settings(${exe})
  fv_check_alone(${exe} ${ARG_ALONE})
  if(NOT ARG_NO_UNITY)
    fv_unity(${exe} ${ARG_ALONE})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${lib};${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()

# fv_bench(<library> [NAME <binary>] SOURCES ... [DEPS ...] [DEFAULT_ALLOCATOR] [NO_UNITY] [ALONE ...])
# One Google Benchmark binary, <library>-bench unless NAME says otherwise;
# `./dev bench` runs them all. DEFAULT_ALLOCATOR leaves out the allocator
# settings of cmake/bench_allocator.cpp, to measure what they are worth.
function(fv_bench lib)
  if(NOT FV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "DEFAULT_ALLOCATOR;NO_UNITY" "NAME" "SOURCES;DEPS;ALONE" ${ARGN})
  set(exe ${lib}-bench)
  if(ARG_NAME)
    set(exe ${ARG_NAME})
  endif()
  set(allocator ${PROJECT_SOURCE_DIR}/cmake/bench_allocator.cpp)
  if(ARG_DEFAULT_ALLOCATOR)
    set(allocator)
  endif()
  add_executable(${exe} ${ARG_SOURCES} ${allocator})
  target_link_libraries(${exe} PRIVATE ${lib} ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  fv_test_settings(${exe})
  fv_check_alone(${exe} ${ARG_ALONE})
  if(NOT ARG_NO_UNITY)
    fv_unity(${exe} ${ARG_ALONE} ${allocator})
  endif()
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# fv_count_allocations(<target>)
# With FV_ALLOC_COUNTER on, links the counting allocator (suite-base/alloc_counter.hpp)
# into the program and defines FV_ALLOC_COUNTER for its sources, so a frame
# profiler can read the counts; with it off, does nothing.
function(fv_count_allocations target)
  if(NOT FV_ALLOC_COUNTER)
    return()
  endif()
  target_link_libraries(${target} PRIVATE suite-alloc-counter)
  target_compile_definitions(${target} PRIVATE FV_ALLOC_COUNTER=1)
endfunction()
