#pragma once
// Whole-file reads and writes with errors that name what failed.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <app-bus/process.hpp>

namespace appbus {

// The largest desktop entry or description file that is read; a larger one is
// skipped with a warning.
inline constexpr std::size_t kMaxAppFileBytes = std::size_t{1} << 20;

// The bytes of the regular file at `path` (read through suite::read_regular_file,
// so opening never blocks) when they are valid UTF-8 and at most `max_bytes`.
// The error text is the system's, the refusal's ("no es un archivo regular",
// "supera el tamaño máximo", kind `too_large` for the latter) or "el contenido
// no es UTF-8 válido".
[[nodiscard]] std::expected<std::string, IoError> read_utf8_file(const std::filesystem::path& path,
                                                                 std::size_t max_bytes);

// Creates or truncates the file and writes all of `bytes`. The error text names
// the file.
[[nodiscard]] std::expected<void, IoError> write_file(const std::filesystem::path& path,
                                                      std::string_view bytes);

// Writes `line` and a line feed to standard error: how the library's
// diagnostic lines ("app-bus: ...") reach the user.
void report(std::string_view line);

}  // namespace appbus
