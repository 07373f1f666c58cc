#pragma once
// Reading a whole file from the user's folders without ever waiting on it or
// reading without end: configuration layers, message-catalog overrides and
// application descriptions read through this, so a named pipe, a device or a
// huge file where a small file is expected cannot stall or exhaust the program.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace suite {

// Why something at a path is not read.
enum class ReadRefusal { directory = 1, special = 2, broken_link = 3, too_large = 4 };

// Spanish texts: "es un directorio", "no es un archivo regular", "enlace
// simbólico roto", "supera el tamaño máximo".
[[nodiscard]] std::error_code make_error_code(ReadRefusal reason);

// The size limit of callers that name none: far above any settings or catalog
// file, far below what would exhaust memory.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{16} << 20;

// The whole content of the regular file at `path`, a symbolic link followed.
// Absent when nothing is at the path. Opening never blocks: a directory, a named
// pipe, a device or a socket is a `ReadRefusal` error, and so is a symbolic link
// whose target is missing. A file of more than `max_bytes` bytes is refused
// with `too_large` (by its size before reading, and again should it grow while
// read) and is never read whole. Any other failure is its system error.
[[nodiscard]] std::expected<std::optional<std::string>, std::error_code> read_regular_file(
    const std::filesystem::path& path, std::size_t max_bytes = kDefaultReadLimit);

}  // namespace suite
