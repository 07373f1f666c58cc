#pragma once
// Environment switches of the graphics layer, read afresh at every call.

#include <optional>
#include <string>
#include <string_view>

namespace vossmer::hal {

// The value of `name`, trimmed of Unicode white space and with ASCII letters
// lower-cased; empty optional when unset or not valid UTF-8.
std::optional<std::string> leer_variable(const char* name);

// The same normalisation applied to a given text (for tests and callers that
// already hold the value). Empty optional when `raw` is not valid UTF-8.
std::optional<std::string> normalizar(std::string_view raw);

// Trims Unicode white space only (no lower-casing); empty optional when `raw`
// is not valid UTF-8.
std::optional<std::string> recortar(std::string_view raw);

}  // namespace vossmer::hal
