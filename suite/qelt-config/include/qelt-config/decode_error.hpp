#pragma once
// The one error of the configuration decoders, of text and of values alike.
// Messages never quote the input: a value may be a secret, so an error names
// what kind of value it met and where, never the value itself.

#include <cstdint>
#include <optional>
#include <string>

namespace qelt {

enum class DecodeErrorKind : std::uint8_t {
    end_of_input,         // the text ended where a value, key, colon, comma or bracket was due
    syntax,               // malformed JSON
    invalid_string,       // bad escape, raw control character or invalid UTF-8 in a string
    invalid_type,         // a value of the wrong JSON kind
    invalid_value,        // a count out of range
    invalid_length,       // an array form with more elements than the record has fields (values)
    duplicate_field,      // a listed key met twice in one object (text)
    trailing_characters,  // something other than white space after a value
    trailing_comma,       // a comma right before a closing bracket or brace
    recursion_limit,      // the nesting budget ran out
};

// A line and column of the text, both counted from 1; columns count bytes.
struct TextPosition {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct DecodeError {
    DecodeErrorKind kind = DecodeErrorKind::syntax;
    // The reader's wording, e.g. "invalid type: string, expected struct QeltConfig".
    std::string message;
    // Where the text decoder found the fault; absent for errors of the value path.
    std::optional<TextPosition> where;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// A short name of the kind ("invalid type", "duplicate field"...).
const char* to_string(DecodeErrorKind kind);

// The message, followed by " at line L column C" when the error has a position.
std::string to_string(const DecodeError& error);

}  // namespace qelt
