#pragma once
// The user's folders as the XDG rules give them. Only absolute values count: a
// relative one would make the folder depend on where the program was started.

#include <filesystem>
#include <optional>

namespace suite {

// The variable's value when it is set, not empty and an absolute path.
std::optional<std::filesystem::path> absolute_env(const char* name);

// HOME when absolute, else the user database's home folder when absolute.
std::optional<std::filesystem::path> home_dir();

// XDG_CONFIG_HOME when absolute, else home_dir()/.config.
std::optional<std::filesystem::path> config_home();

}  // namespace suite
