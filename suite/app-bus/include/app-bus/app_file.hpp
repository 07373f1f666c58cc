#pragma once
// The TOML file through which an application declares itself to the suite's
// registry: its id, name, icon, category, the content types it opens and how it
// is started.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appbus {

// How an application is started: a program with arguments, a named action or a
// wasm module. The record accepts any combination, none included; the registry
// picks `exec` before `action` before `wasm`.
struct LaunchFile {
    std::optional<std::string> exec = {};
    // May hold the launchers' target placeholders.
    std::vector<std::string> args = {};
    std::optional<std::string> action = {};
    // Hash of a module for the suite's wasm runner, with an optional grant.
    std::optional<std::string> wasm = {};
    std::optional<std::string> grant = {};

    bool operator==(const LaunchFile&) const = default;
};

enum class AppFileErrorKind {
    syntax,          // not a TOML document
    too_deep,        // keys of more than 64 dotted segments or nesting past 256 levels
    invalid_type,    // a known key holds a value of the wrong type
    invalid_length,  // a positional `launch` with too many elements
    missing_field,   // `id`, `label` or `launch` is absent
    invalid_text,    // writing: a text that is not valid UTF-8
};

// One problem of a description file: the first one found.
struct AppFileError {
    AppFileErrorKind kind;
    // "missing field `id`", "invalid type: integer `3`, expected a string"...
    std::string message;

    bool operator==(const AppFileError&) const = default;
};

std::string_view to_string(const AppFileError& error);

// One application description file: the root table of the document.
struct AppFile {
    std::string id;
    std::string label;
    // A glyph or an icon name.
    std::optional<std::string> icon;
    std::optional<std::string> category;
    // MIME types; an entry ending in "/" covers every type under it.
    std::vector<std::string> handles;
    LaunchFile launch;

    // Reads a file's text. Root keys and `launch` keys are matched exactly
    // (case matters) and unknown ones are skipped; `launch` may be a table, an
    // inline table or an array read by position (exec, args, action, wasm,
    // grant). Fails with the first problem in document order: a syntax error,
    // a value of the wrong type, or else the first missing of `id`, `label`,
    // `launch`. A text that nests too deep for the parser (a key or table
    // header of more than 64 dotted segments, or arrays, inline tables and
    // dotted tables together deeper than 256 levels) fails as `too_deep` before
    // it is parsed. A failed read gives no record.
    [[nodiscard]] static std::expected<AppFile, AppFileError> from_toml(std::string_view text);

    // The file's text: root keys in the order id, label, icon, category,
    // handles, then a [launch] table with exec, args, action, wasm, grant.
    // Absent optional texts are left out; `handles` and `args` are always
    // written. Fails only on a text that is not valid UTF-8.
    [[nodiscard]] std::expected<std::string, AppFileError> to_toml() const;

    bool operator==(const AppFile&) const = default;
};

}  // namespace appbus
