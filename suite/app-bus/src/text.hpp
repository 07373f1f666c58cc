#pragma once
// Small text passes over UTF-8 shared by the registry, the desktop entry
// reader and the launchers.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace appbus::text {

// `s` without Unicode White_Space at either end. Malformed bytes are not space.
std::string_view trim(std::string_view s);

// The pieces of `s` between runs of Unicode White_Space; no empty piece.
std::vector<std::string> split_white_space(std::string_view s);

// The pieces of `s` between the separators `sep`, empty pieces dropped.
std::vector<std::string_view> split_non_empty(std::string_view s, char sep);

// Every occurrence of `from` (non-empty) replaced by `to`, scanning left to
// right; the inserted text is never searched again.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

// Whether `a` and `b` are equal when ASCII letters are compared without case.
bool ascii_iequal(std::string_view a, std::string_view b);

// Full Unicode lower-casing (one character may become several).
std::string lower_case(std::string_view s);

// `s` with every malformed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

// A path as a double-quoted text with quotes, backslashes and C0 and C1
// control characters escaped (suite::quoted_field, malformed bytes replaced
// first): how a path appears in diagnostic lines.
std::string quoted(const std::filesystem::path& path);

}  // namespace appbus::text
