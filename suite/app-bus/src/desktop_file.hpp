#pragma once
// One desktop entry file's text as an application, apart from the folder walk:
// what the walk does with each file it reads, and what the fuzz target feeds.

#include <optional>
#include <string>
#include <string_view>

#include <app-bus/app_entry.hpp>

namespace appbus::detail {

// The application the text declares under the desktop-file id `id`; none when
// the file is rejected (hidden, not an application, no name or command, or an
// Exec value with an open quote or no word).
[[nodiscard]] std::optional<AppEntry> desktop_entry_from_text(std::string id, std::string_view text);

}  // namespace appbus::detail
