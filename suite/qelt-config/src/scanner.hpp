#pragma once
// A pull scanner over one JSON text: it reads one token or value at a time,
// knows where it stands (for line and column in errors) and can skip a whole
// value of any depth without recursion.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "qelt-config/decode_error.hpp"
#include "qelt-config/json_value.hpp"

namespace qelt::detail {

template <class T>
using Result = std::expected<T, DecodeError>;

// The nesting budget of the text readers: entering a level with one left fails,
// so at most `start - 1` arrays, objects or records are open at once.
struct Budget {
    static constexpr int start = 128;
    int remaining = start;
};

// A JSON number as the text wrote it, classified into the three kinds.
struct Number {
    JsonValue::Kind kind = JsonValue::Kind::unsigned_integer;  // or negative_integer, floating
    std::uint64_t u = 0;
    std::int64_t n = 0;
    double d = 0;
};

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skip_ws() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    void bump() { ++pos_; }
    std::size_t offset() const { return pos_; }

    // Error at the current offset (or at `offset`).
    DecodeError error(DecodeErrorKind kind, std::string message) const {
        return error_at(pos_, kind, std::move(message));
    }
    DecodeError error_at(std::size_t offset, DecodeErrorKind kind, std::string message) const;

    // Skips white space and fails with an end-of-input error naming `what`
    // ("a value", "an object", "a list"...) when the text ends.
    Result<void> expect_more(const char* what);

    // Takes `c` after white space, else the syntax error "expected `c`".
    Result<void> expect_char(char c, const char* what);

    // Reads a string token (the scanner stands on its quote), resolving escapes
    // into `out` (cleared first); with `out` null the string is only checked.
    Result<void> read_string(std::string* out);
    // Reads a number token (the scanner stands on '-' or a digit). With
    // `convert` false the grammar is checked and the kind guessed from it only.
    Result<Number> read_number(bool convert = true);
    // Reads "true", "false" or "null" (the scanner stands on its first letter).
    Result<void> read_literal(std::string_view word);

    // Skips one well-formed value of any depth, without recursion and without
    // counting its levels against any budget.
    Result<void> skip_value();

    // Parses one value into a JsonValue, each array or object taking a level of
    // `budget` while it is open; a repeated key keeps the later value.
    Result<JsonValue> parse_value(Budget& budget);

    // The name of the value that starts here, for invalid-type messages
    // ("string", "map", "boolean"...). A string, number or literal is scanned
    // first (the scanner stays where it was): a malformed one is the reader's
    // syntax or end-of-input error instead, so broken JSON is never reported as
    // a value of the wrong kind.
    Result<std::string> found_name();

    // After an element of an array or object: takes the closing `close` (sets
    // `closed`) or a comma that is not followed by `close` (a trailing comma).
    Result<void> comma_or_close(char close, bool& closed, const char* what);

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Enters one nesting level, or fails with the recursion-limit error.
Result<void> enter(Scanner& s, Budget& budget);
inline void leave(Budget& budget) {
    ++budget.remaining;
}

std::string invalid_type_message(std::string_view found, std::string_view expected);

}  // namespace qelt::detail
