#pragma once
// A message attached to a range of the text, as a checker reports it. The
// editor stores diagnostics for the view and never reads them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vossmer::editor {

enum class Severity : std::uint8_t { Error, Warning, Info, Hint };

struct Diagnostic {
    std::string message;
    // A longer explanation or the checker's code.
    std::optional<std::string> detail;
    std::size_t line = 0;
    std::size_t col_start = 0;
    std::size_t col_end = 0;
    Severity severity = Severity::Error;

    bool operator==(const Diagnostic&) const = default;
};

}  // namespace vossmer::editor
