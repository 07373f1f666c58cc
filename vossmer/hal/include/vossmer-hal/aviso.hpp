#pragma once
// The line logger of the graphics layer and the UI runtime: one line per call
// on standard output, written whole under the stdio lock so that lines of
// different threads never mix. The first write that finds no reader (broken
// pipe) mutes it for the rest of the process; other write errors lose only
// that line. SIGPIPE is ignored from program start so that a closed pipe
// mutes the logger instead of killing the process.

#include <fmt/core.h>

#include <string_view>
#include <utility>

namespace vossmer::hal::aviso {

// True once a write met a broken pipe; never goes back to false.
bool enmudecido();

// Writes `line` and a line feed. Safe from any thread.
void escribir_linea(std::string_view line);

// Formats one line (no trailing newline) and writes it; a muted logger does
// not even format.
template <class... Args>
void escribir(fmt::format_string<Args...> format, Args&&... args) {
    if (enmudecido()) return;
    escribir_linea(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace vossmer::hal::aviso
