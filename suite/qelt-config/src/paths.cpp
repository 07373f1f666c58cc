/*
 * Derives the configuration paths: a qelt folder under suite::config_home(), and three fixed file
 * names inside it. Each function returns nothing when config_home() does, so every caller must
 * handle the case where there is no configuration folder.
 */
#include "qelt-config/paths.hpp"

#include "suite-base/user_dirs.hpp"

namespace qelt {
namespace {

std::optional<std::filesystem::path> in_config_dir(const char* file) {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    return *dir / file;
}

}  // namespace

std::optional<std::filesystem::path> config_dir() {
    if (auto config = suite::config_home()) return *config / "qelt";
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
