#pragma once
// The configuration's rules over the shared JSON reader: byte columns, the
// nesting budget, the error form without quoted input, and the three kinds of
// number that the value form keeps apart.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <suite-json/reader.hpp>

#include "qelt-config/decode_error.hpp"
#include "qelt-config/json_value.hpp"

namespace qelt::detail {

template <class T>
using Result = std::expected<T, DecodeError>;

// Columns count bytes; at most 127 arrays, objects or records are open at once
// while a value is read, and an unknown value is skipped at any depth.
inline constexpr suite::json::Options kReadOptions{
    .columns = suite::json::Columns::bytes,
    .max_depth = 127,
    .skipped = suite::json::Skipped::free,
    .invalid_utf8 = "invalid UTF-8 in string",
};

// The configuration's form of a reader error.
[[nodiscard]] DecodeError decode_error(const suite::json::Error& error);
[[nodiscard]] inline std::unexpected<DecodeError> fail(const suite::json::Error& error) {
    return std::unexpected(decode_error(error));
}
// An error of `kind` at byte `offset` of the reader's text.
[[nodiscard]] DecodeError error_at(const suite::json::Reader& reader, std::size_t offset,
                                   DecodeErrorKind kind, std::string message);

// A JSON number as the text wrote it, classified into the three kinds.
struct Number {
    JsonValue::Kind kind = JsonValue::Kind::unsigned_integer;  // or negative_integer, floating
    std::uint64_t u = 0;
    std::int64_t n = 0;
    double d = 0;
};

enum class Conversion : bool { kind_only, full };

// Reads the number at the reader's position (after `peek`). With
// `Conversion::kind_only` a floating number's value is not computed, nor is
// it checked to be in range.
[[nodiscard]] Result<Number> read_number(suite::json::Reader& reader, Conversion conversion);

// The name of the value at the reader's position (after `peek`), for
// invalid-type messages ("string", "map", "boolean"...). A string, number or
// literal is read first: a malformed one is the reader's syntax or end-of-input
// error instead, so broken JSON is never reported as a value of the wrong kind.
[[nodiscard]] Result<std::string> found_name(suite::json::Reader& reader);

std::string invalid_type_message(std::string_view found, std::string_view expected);

// Reads one value into a JsonValue, each array or object taking a level of the
// reader's budget while it is open; a repeated key keeps the later value.
[[nodiscard]] Result<JsonValue> parse_value(suite::json::Reader& reader);

}  // namespace qelt::detail
