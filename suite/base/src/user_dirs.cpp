/*
 * Finds the home and configuration folders, preferring absolute environment values and falling
 * back to the user database for the home folder.
 */
#include "suite-base/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace suite {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> home_dir() {
    if (auto home = absolute_env("HOME")) return home;
    // No usable HOME: ask the user database, as login shells do.
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A nonzero result is an error; a null found with a zero result means the user has no entry.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    if (found->pw_dir == nullptr || found->pw_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> config_home() {
    if (auto xdg = absolute_env("XDG_CONFIG_HOME")) return xdg;
    // Reached when XDG_CONFIG_HOME is unset, empty or relative: "/home/u" gives "/home/u/.config".
    if (auto home = home_dir()) return *home / ".config";
    return std::nullopt;
}

}  // namespace suite
