#pragma once
// Whole-file reads and writes with errors that name what failed.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <app-bus/process.hpp>

namespace appbus {

// The file's bytes when they are valid UTF-8. The error text is the system's
// ("Is a directory") or "el contenido no es UTF-8 válido".
[[nodiscard]] std::expected<std::string, IoError> read_utf8_file(const std::filesystem::path& path);

// Creates or truncates the file and writes all of `bytes`. The error text names
// the file.
[[nodiscard]] std::expected<void, IoError> write_file(const std::filesystem::path& path,
                                                      std::string_view bytes);

}  // namespace appbus
