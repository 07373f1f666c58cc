#pragma once
// Where the suite keeps its per-user configuration. The folder follows the XDG
// rules: "$XDG_CONFIG_HOME/qelt" when that variable holds an absolute path, else
// "~/.config/qelt" (a relative XDG_CONFIG_HOME is ignored). Without a home folder
// there is no configuration folder and every path here is absent.
//
// The environment is read afresh on every call, so tests may point
// XDG_CONFIG_HOME at a temporary folder.

#include <filesystem>
#include <optional>

namespace qelt {

// The per-user configuration folder of the suite ("…/qelt").
std::optional<std::filesystem::path> config_dir();

// "config.json" in the configuration folder: the user layer.
std::optional<std::filesystem::path> user_config_path();

// "context.json" in the configuration folder: the context layer.
std::optional<std::filesystem::path> context_config_path();

// "credenciales.json" in the configuration folder: the secrets split off the user layer.
std::optional<std::filesystem::path> credentials_path();

}  // namespace qelt
