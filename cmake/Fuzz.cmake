# Fuzz targets: libFuzzer harnesses (LLVMFuzzerTestOneInput) built by g++.
#
# fv_fuzz(<name> SOURCES ... [DEPS ...] [SEEDS <dir>] [DICT <file>])
# With FV_FUZZ=ON this builds the executable <name> in <build>/fuzz/; `./dev fuzz
# <name> <seconds>` builds and runs it. Without the option it does nothing, so
# library CMakeLists can always declare their targets.
#
# How it works with g++ (clang 14 cannot compile the standard library's
# <expected> that our code uses): the harness and every library it links are
# compiled with -fsanitize-coverage=trace-pc,trace-cmp; cmake/fuzz/
# coverage_bridge.cpp turns the trace-pc calls into edge counters that libFuzzer
# reads as extra counters; the runtime is clang's libFuzzer from
# libclang-rt-14-dev, copied with its stub __sanitizer_cov_trace_pc made weak.
# ./dev fuzz also turns on AddressSanitizer and UndefinedBehaviorSanitizer.

include_guard(GLOBAL)

option(FV_FUZZ "Build the fuzz targets (g++ coverage hooks driving libFuzzer)" OFF)

if(FV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "FV_FUZZ: the fuzz build expects g++ (see cmake/Fuzz.cmake)")
  endif()
  if(NOT FV_SANITIZE)
    message(WARNING "FV_FUZZ without FV_SANITIZE: memory errors will go unnoticed")
  endif()
  file(GLOB _fv_fuzz_runtimes
       /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
  list(SORT _fv_fuzz_runtimes COMPARE NATURAL ORDER DESCENDING)
  list(GET _fv_fuzz_runtimes 0 _fv_fuzz_runtime)
  if(NOT _fv_fuzz_runtime)
    message(FATAL_ERROR "FV_FUZZ: libFuzzer not found; install libclang-rt-14-dev")
  endif()
  find_program(FV_OBJCOPY objcopy REQUIRED)
  set(FV_FUZZ_RUNTIME ${CMAKE_BINARY_DIR}/fuzz/libfuzzer-gcc.a)
  add_custom_command(
    OUTPUT ${FV_FUZZ_RUNTIME}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${FV_OBJCOPY} --weaken-symbol=__sanitizer_cov_trace_pc ${_fv_fuzz_runtime} ${FV_FUZZ_RUNTIME}
    DEPENDS ${_fv_fuzz_runtime}
    COMMENT "Copying libFuzzer for g++ coverage")
  add_custom_target(fv-fuzz-runtime DEPENDS ${FV_FUZZ_RUNTIME})

  # Compiled without coverage hooks: it is the hook.
  add_library(fv-fuzz-bridge STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz/coverage_bridge.cpp)
  set_property(GLOBAL APPEND PROPERTY _fv_fuzz_instrumented fv-fuzz-bridge)
  set(FV_FUZZ_COVERAGE_FLAGS -fsanitize-coverage=trace-pc,trace-cmp)
endif()

# Adds the coverage flags to `target` and to every library of this project it
# links, once each.
function(_fv_fuzz_instrument target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(imported OR NOT type MATCHES "STATIC_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY")
    return()
  endif()
  get_property(done GLOBAL PROPERTY _fv_fuzz_instrumented)
  if(target IN_LIST done)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _fv_fuzz_instrumented ${target})
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE ${FV_FUZZ_COVERAGE_FLAGS})
    get_target_property(links ${target} LINK_LIBRARIES)
  else()
    set(links "")
  endif()
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS links interface_links)
    if(dep AND NOT dep MATCHES "NOTFOUND$")
      _fv_fuzz_instrument(${dep})
    endif()
  endforeach()
endfunction()

function(fv_fuzz name)
  if(NOT FV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEEDS;DICT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} fv-fuzz-bridge ${FV_FUZZ_RUNTIME} pthread)
  add_dependencies(${name} fv-fuzz-runtime)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  _fv_fuzz_instrument(${name})
  # Extra arguments for `./dev fuzz`: the dictionary and the seed folder.
  set(args "")
  if(ARG_DICT)
    string(APPEND args "-dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}\n")
  endif()
  if(ARG_SEEDS)
    string(APPEND args "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS}\n")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.args "${args}")
endfunction()
