#pragma once
// A strict pull reader over JSON text that keeps byte offsets: record readers
// ask it for one token at a time, so duplicate keys and the place of every error
// stay visible (a document tree would lose both). Strings are checked to be
// UTF-8. It never recurses: skipping a value of any depth walks it with an
// explicit stack, and callers that descend themselves count their levels with
// `enter` and `leave` against the same nesting budget.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <suite-json/error.hpp>

namespace suite::json {

// The kind of the next value, decided by its first byte.
enum class Type : std::uint8_t { null, boolean, number, string, array, object };

// The text of a JSON number as written: `integral` when it has neither fraction
// nor exponent, `negative` when it starts with a minus sign.
struct Number {
    std::string_view text;
    bool integral = false;
    bool negative = false;
};

// "integer `5`" for an integral number, else "floating point `1.5`" (the value
// as a double in its shortest form).
std::string describe_number(const Number& number);

// Whether the levels of a skipped value count against the nesting budget.
enum class Skipped : bool { counted, free };

// The rules a caller reads by.
struct Options {
    Columns columns = Columns::characters;
    // Arrays and objects that may be open at once; opening one more fails with
    // "recursion limit exceeded".
    std::size_t max_depth = 128;
    Skipped skipped = Skipped::counted;
    // The message of a string holding bytes that are not UTF-8.
    std::string_view invalid_utf8 = "invalid unicode code point";
};

class Reader {
  public:
    // Reads `text`, which must outlive the reader.
    explicit Reader(std::string_view text, Options options = {}) : text_(text), options_(options) {}

    // Skips white space and tells what the next value is; fails at the end of
    // the text or on a byte that starts no value. Consumes nothing else.
    [[nodiscard]] Result<Type> peek();
    // Byte offset of the next unread byte (after `peek`, the value's first byte).
    std::size_t offset() const { return pos_; }

    [[nodiscard]] Result<void> read_null();
    [[nodiscard]] Result<bool> read_bool();
    [[nodiscard]] Result<Number> read_number();
    // The decoded string; the view lives until the next call on this reader.
    [[nodiscard]] Result<std::string_view> read_string();

    // Consumes "{". Then `next_key` until it gives no key: each call consumes the
    // separator, the key and ":", and leaves the reader at the member's value; at
    // "}" it consumes the bracket and gives nullopt. `next_name` stops after the
    // key, before the ":" that `read_colon` then takes.
    [[nodiscard]] Result<void> begin_object();
    [[nodiscard]] Result<std::optional<std::string_view>> next_key();
    [[nodiscard]] Result<std::optional<std::string_view>> next_name();
    [[nodiscard]] Result<void> read_colon();
    // Consumes "[". Then `next_element` until it gives false: true leaves the
    // reader at the next element, false consumed "]".
    [[nodiscard]] Result<void> begin_array();
    [[nodiscard]] Result<bool> next_element();
    // Offset of the token that `next_key`, `next_name` or `next_element` last
    // stopped at: the key's opening quote, the element's first byte, or the
    // closing bracket.
    std::size_t token_offset() const { return token_; }

    // After the last wanted member of an object: consumes "}" and gives true when
    // it comes next; otherwise gives false and leaves the reader at that byte.
    [[nodiscard]] Result<bool> close_object();

    // Reads past one well-formed value of any kind, iteratively.
    [[nodiscard]] Result<void> skip_value();
    // Requires that only white space is left; else "trailing characters".
    [[nodiscard]] Result<void> finish();

    // Counts one more open level for a caller that descends into an array or
    // object itself (call it at the bracket); fails with "recursion limit
    // exceeded" when the budget is spent. `leave` gives the level back.
    [[nodiscard]] Result<void> enter();
    void leave() { --depth_; }

    // Reads the next value and describes it for an "invalid type" message:
    // "null", "boolean `true`", "integer `5`", "floating point `1.5`",
    // "string \"x\"", or (without consuming) "sequence" and "map".
    [[nodiscard]] Result<std::string> describe_value();

    // An error of `kind` positioned at byte `offset` of the text.
    [[nodiscard]] Error error_at(std::size_t offset, ErrorKind kind, std::string message) const;

  private:
    Error syntax(std::size_t offset, std::string message) const {
        return error_at(offset, ErrorKind::syntax, std::move(message));
    }
    Error end_of_input(const char* what) const;
    Error bad_string(std::size_t offset, std::string message) const {
        return error_at(offset, ErrorKind::invalid_string, std::move(message));
    }
    void skip_whitespace();
    [[nodiscard]] Result<void> expect_word(std::string_view word);
    [[nodiscard]] Result<std::string_view> scan_string();
    [[nodiscard]] Result<void> scan_escape();
    [[nodiscard]] Result<Number> scan_number();
    [[nodiscard]] Result<void> begin(Type container, const char* expected);
    [[nodiscard]] Result<bool> separator(char close, const char* what);
    // `next_key` without the key: whether a member follows.
    [[nodiscard]] Result<bool> next_member();

    std::string_view text_;
    Options options_;
    std::size_t pos_ = 0;
    std::size_t token_ = 0;
    std::size_t depth_ = 0;
    bool first_ = false;  // no member or element of the open container read yet
    std::string scratch_;
};

}  // namespace suite::json
