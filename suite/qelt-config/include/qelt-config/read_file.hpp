#pragma once
// Reading a whole file from the user's folders without ever waiting on it: the
// configuration layers and the message-catalog overrides read through this, so
// a named pipe or a device where a file is expected cannot stall start-up.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace qelt {

// Why something at a path is not a file that can be read.
enum class NotAFile { directory = 1, special = 2, broken_link = 3 };

// Spanish texts: "es un directorio", "no es un archivo regular", "enlace
// simbólico roto".
[[nodiscard]] std::error_code make_error_code(NotAFile reason);

// The whole content of the regular file at `path`, a symbolic link followed.
// Absent when nothing is at the path. Opening never blocks: a directory, a named
// pipe, a device or a socket is a `NotAFile` error, and so is a symbolic link
// whose target is missing; any other failure to open or read is its system error.
[[nodiscard]] std::expected<std::optional<std::string>, std::error_code> read_regular_file(
    const std::filesystem::path& path);

}  // namespace qelt
