#pragma once
// The error of the configuration library's writing side (saving, watching).

#include <cstdint>
#include <string>

namespace qelt {

enum class ConfigErrorKind : std::uint8_t {
    NoConfigDir,  // no per-user configuration folder, or a layer without a file
    Io,           // creating a folder, writing, renaming or deleting a file
    Json,         // encoding or decoding JSON
    Watch,        // the directory change-notification service
};

struct ConfigError {
    ConfigErrorKind kind = ConfigErrorKind::Io;
    // The underlying error's own text (empty for NoConfigDir). Never holds file content.
    std::string detail;
    friend bool operator==(const ConfigError&, const ConfigError&) = default;
};

// Spanish display text: "io: {detail}", "json: {detail}", "watch: {detail}", or a
// fixed sentence for NoConfigDir.
std::string to_string(const ConfigError& error);

}  // namespace qelt
