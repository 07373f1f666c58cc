# fv_embed(<target> <symbol> <file>)
# Compiles <file> into <target> byte for byte and gives C++ code a view of it:
#   #include <embed/<symbol>.hpp>
#   std::span<const unsigned char> <symbol>();
# The bytes are pulled in by the assembler (.incbin), so large files cost no
# compile time. The object is rebuilt when the file changes.
function(fv_embed target symbol file)
  get_filename_component(file "${file}" ABSOLUTE)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "fv_embed: ${file} does not exist (run ./dev setup)")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/embed")
  set(header "${dir}/embed/${symbol}.hpp")
  set(source "${dir}/${symbol}.cpp")
  file(MAKE_DIRECTORY "${dir}/embed")
  file(WRITE "${header}.in"
"#pragma once
#include <span>

// Bytes of ${file}, embedded at build time.
std::span<const unsigned char> ${symbol}();
")
  configure_file("${header}.in" "${header}" COPYONLY)
  file(WRITE "${source}.in"
"#include <embed/${symbol}.hpp>

#include <cstddef>

asm(\".section .rodata\\n\"
    \".balign 16\\n\"
    \".global fv_embed_${symbol}_begin\\n\"
    \"fv_embed_${symbol}_begin:\\n\"
    \".incbin \\\"${file}\\\"\\n\"
    \".global fv_embed_${symbol}_end\\n\"
    \"fv_embed_${symbol}_end:\\n\"
    \".byte 0\\n\"
    \".previous\\n\");

extern \"C\" const unsigned char fv_embed_${symbol}_begin[];
extern \"C\" const unsigned char fv_embed_${symbol}_end[];

std::span<const unsigned char> ${symbol}() {
    return {fv_embed_${symbol}_begin, static_cast<std::size_t>(fv_embed_${symbol}_end - fv_embed_${symbol}_begin)};
}
")
  configure_file("${source}.in" "${source}" COPYONLY)
  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
