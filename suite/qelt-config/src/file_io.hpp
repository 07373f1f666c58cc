#pragma once
// The file operations of the configuration library's saves, over POSIX calls
// so that modes and error codes are exact (reading: qelt-config/read_file.hpp).

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace qelt::detail {

// Creates `dir` and its missing parents, each new one owner-only (0700).
[[nodiscard]] std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& dir);

// Writes `bytes` to a new unique temporary file beside `target` (named like the
// target with the extension "json.tmp", created exclusively with mode 0600),
// flushes it to disk and renames it over `target`. The temporary file is
// removed again when a step fails.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::filesystem::path& target,
                                                                std::string_view bytes);

// Removes a file; a file that does not exist is no error.
[[nodiscard]] std::expected<void, std::error_code> remove_if_present(const std::filesystem::path& path);

}  // namespace qelt::detail
