#pragma once
// The error of the JSON reader and of the record readers built on it: what went
// wrong and where in the text.

#include <cstdint>
#include <expected>
#include <string>

namespace suite::json {

// The kind of a reader error. The first six are faults of the text itself; the
// rest are values that are well-formed JSON but not what the record expects.
enum class ErrorKind : std::uint8_t {
    syntax,               // malformed JSON
    end_of_input,         // the text ended where a value, key, colon, comma or bracket was due
    invalid_string,       // bad escape, raw control character or invalid UTF-8 in a string
    trailing_comma,       // a comma right before a closing bracket or brace
    trailing_characters,  // something other than white space after a value or a record's last member
    recursion_limit,      // more arrays and objects open at once than the reader allows
    missing_field,
    duplicate_field,
    invalid_type,
    invalid_value,
    invalid_length,
    unknown_variant,
    expected_value,
};

// How a reader counts columns: characters (code points) or bytes.
enum class Columns : bool { characters, bytes };

// A reader error: the message and the position where it was found. Lines count
// from 1; columns count from 1 within the line, by the reader's `Columns`.
struct Error {
    ErrorKind kind = ErrorKind::syntax;
    std::string message;
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    bool operator==(const Error&) const = default;
};

// "<message> at line <line> column <column>".
std::string to_string(const Error& error);

template <class T>
using Result = std::expected<T, Error>;

}  // namespace suite::json
