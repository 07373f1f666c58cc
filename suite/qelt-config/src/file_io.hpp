#pragma once
// The file operations of the configuration library's saves, over POSIX calls
// so that modes and error codes are exact (reading: qelt-config/read_file.hpp;
// folders and whole-file replacement: suite-base/replace_file.hpp).

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace qelt::detail {

// Removes a file; a file that does not exist is no error.
[[nodiscard]] std::expected<void, std::error_code> remove_if_present(const std::filesystem::path& path);

}  // namespace qelt::detail
