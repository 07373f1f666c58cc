#include "qelt-config/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qelt {
namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

std::optional<std::filesystem::path> home_dir() {
    if (auto home = absolute_env("HOME")) return home;
    // No usable HOME: ask the user database, as login shells do.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    if (found->pw_dir == nullptr || found->pw_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> in_config_dir(const char* file) {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    return *dir / file;
}

}  // namespace

std::optional<std::filesystem::path> config_dir() {
    if (auto xdg = absolute_env("XDG_CONFIG_HOME")) return *xdg / "qelt";
    if (auto home = home_dir()) return *home / ".config" / "qelt";
    return std::nullopt;
}

std::optional<std::filesystem::path> user_config_path() {
    return in_config_dir("config.json");
}
std::optional<std::filesystem::path> context_config_path() {
    return in_config_dir("context.json");
}
std::optional<std::filesystem::path> credentials_path() {
    return in_config_dir("credenciales.json");
}

}  // namespace qelt
