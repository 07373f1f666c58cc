#pragma once
// The error of the JSON readers: what went wrong and where in the text.

#include <cstdint>
#include <expected>
#include <string>

namespace florvane {

// The kind of a reader error; `syntax` covers text that is not well-formed JSON.
enum class JsonErrorKind : std::uint8_t {
    syntax,
    missing_field,
    duplicate_field,
    invalid_type,
    invalid_value,
    invalid_length,
    unknown_variant,
    expected_value,
    trailing_characters,
    recursion_limit,
};

// A reader error: the message and the position where it was found. Lines count
// from 1; columns count characters (not bytes) from 1 within the line.
struct JsonError {
    JsonErrorKind kind = JsonErrorKind::syntax;
    std::string message;
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    bool operator==(const JsonError&) const = default;
};

// "<message> at line <line> column <column>".
std::string to_string(const JsonError& error);

template <class T>
using JsonResult = std::expected<T, JsonError>;

}  // namespace florvane
