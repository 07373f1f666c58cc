#pragma once
// One application known to the registry: how it is started, its id and name,
// the content types it opens, its icon and category.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <app-bus/process.hpp>

namespace appbus {

// A program with arguments; the arguments may hold the target placeholders
// "%f" and "%u" (see `expand_target`).
struct Exec {
    std::string exec;
    std::vector<std::string> args = {};
    bool operator==(const Exec&) const = default;
};

// A named action; no process is started for it.
struct Action {
    std::string name;
    bool operator==(const Action&) const = default;
};

// A module started by the suite's wasm runner, by hash, with an optional grant.
struct Wasm {
    std::string wasm;
    std::optional<std::string> grant = {};
    bool operator==(const Wasm&) const = default;
};

using Launch = std::variant<Exec, Action, Wasm>;

struct AppEntry {
    Launch launch;
    std::string id;
    // The name shown; registries sort by it.
    std::string label;
    // MIME types ("text/plain") or prefixes ending in "/" ("text/").
    std::vector<std::string> handles = {};
    std::optional<std::string> icon = {};
    std::optional<std::string> category = {};

    // True when a handle equals `mime` byte for byte, or is a non-empty prefix
    // of it ending in "/". No case folding, no parameter stripping.
    bool handles_mime(std::string_view mime) const;

    // Starts the application without a target. `Exec` runs its program with
    // its arguments, "%%" read as "%" as `expand_target` does (XDG_DATA_DIRS
    // ensured); `Wasm` runs "vossmer-wasm-open"
    // with "--hash", then "--grant" when there is a grant and "--name" when the
    // label is not empty, the environment unchanged; `Action` starts nothing and
    // gives no process.
    [[nodiscard]] std::expected<std::optional<Process>, IoError> spawn() const;

    // Opens `target` (a path or a URL). `Exec` runs its program with
    // `expand_target` of its arguments; a target that begins with "-" is refused
    // (kind `invalid_input`) so that it never reaches the program as an option,
    // and so is one holding a NUL byte. A target with a URL scheme ("x:...")
    // is a URL and must pass `open_url`'s rules (http, https, mailto, absolute
    // file URLs).
    // `Action` and `Wasm` start nothing, ignore the target and give no process.
    [[nodiscard]] std::expected<std::optional<Process>, IoError> open(std::string_view target) const;

    bool operator==(const AppEntry&) const = default;
};

}  // namespace appbus
