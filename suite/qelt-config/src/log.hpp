#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qelt::detail {

// Logs `message` as a warning of target qelt_config with the fields path (when
// given, in quoted debug form) and error.
void warn(std::string_view message, const std::optional<std::filesystem::path>& path, std::string_view error);

}  // namespace qelt::detail
