#pragma once
// A pass over TOML text before the parser sees it, refusing documents whose
// tables nest deeper than the parser's recursion can take: a key or table
// header of thousands of dotted segments would otherwise overflow the stack.

#include <optional>
#include <string>
#include <string_view>

namespace appbus {

// The most dotted segments of one key or table header.
inline constexpr int kMaxKeySegments = 64;
// The deepest nesting of tables, arrays and inline tables together: the
// parser's own limit for arrays and inline tables.
inline constexpr int kMaxTomlDepth = 256;

// Why `text` nests too deeply ("clave de más de 64 segmentos (línea 3)"); none
// when it does not. Only the shape is looked at: malformed text is left to the
// parser. Runs in one pass with no recursion.
[[nodiscard]] std::optional<std::string> toml_too_deep(std::string_view text);

}  // namespace appbus
