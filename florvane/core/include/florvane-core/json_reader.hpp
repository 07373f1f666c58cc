#pragma once
// A strict pull parser over JSON text that keeps positions: the record readers
// ask it for one token at a time, so duplicate keys and the place of every error
// stay visible (a DOM would lose both). It never recurses: skipping a value of
// any depth walks it with an explicit stack limited to `kMaxDepth` levels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <florvane-core/json_error.hpp>

namespace florvane {

// The kind of the next value, decided by its first byte.
enum class JsonType : std::uint8_t { null, boolean, number, string, array, object };

// The text of a JSON number as written: `integral` when it has neither fraction
// nor exponent, `negative` when it starts with a minus sign.
struct JsonNumber {
    std::string_view text;
    bool integral = false;
    bool negative = false;
};

// "integer `5`" for an integral number, else "floating point `1.5`" (the value
// as a double in its shortest form).
std::string describe_number(const JsonNumber& number);

class JsonReader {
  public:
    // Nesting levels a skipped value may open before the read fails.
    static constexpr std::size_t kMaxDepth = 128;

    explicit JsonReader(std::string_view text) : text_(text) {}

    // Skips whitespace and tells what the next value is; fails at the end of the
    // text or on a byte that starts no value. Consumes nothing else.
    JsonResult<JsonType> peek();
    // Byte offset of the next unread byte (after `peek`, the value's first byte).
    std::size_t offset() const { return pos_; }

    JsonResult<void> read_null();
    JsonResult<bool> read_bool();
    JsonResult<JsonNumber> read_number();
    // The decoded string; the view lives until the next call on this reader.
    JsonResult<std::string_view> read_string();

    // Consumes "{". Then `next_key` until it gives no key: each call consumes the
    // separator, the key and ":", and leaves the reader at the member's value; at
    // "}" it consumes the bracket and gives nullopt.
    JsonResult<void> begin_object();
    JsonResult<std::optional<std::string_view>> next_key();
    // Consumes "[". Then `next_element` until it gives false: true leaves the
    // reader at the next element, false consumed "]".
    JsonResult<void> begin_array();
    JsonResult<bool> next_element();
    // Offset of the token that `next_key` or `next_element` last stopped at: the
    // key's opening quote, the element's first byte, or the closing bracket.
    std::size_t token_offset() const { return token_; }

    // After the last wanted member of an object: consumes "}" and gives true when
    // it comes next; otherwise gives false and leaves the reader at that byte.
    JsonResult<bool> close_object();

    // Reads past one well-formed value of any kind, iteratively.
    JsonResult<void> skip_value();
    // Requires that only whitespace is left; else "trailing characters".
    JsonResult<void> finish();

    // Reads the next value and describes it for an "invalid type" message:
    // "null", "boolean `true`", "integer `5`", "floating point `1.5`",
    // "string \"x\"", or (without consuming) "sequence" and "map".
    JsonResult<std::string> describe_value();

    // An error of `kind` positioned at byte `offset` of the text.
    JsonError error_at(std::size_t offset, JsonErrorKind kind, std::string message) const;

  private:
    JsonError syntax(std::size_t offset, std::string message) const {
        return error_at(offset, JsonErrorKind::syntax, std::move(message));
    }
    void skip_whitespace();
    JsonResult<void> expect_word(std::string_view word);
    JsonResult<std::string_view> scan_string();
    JsonResult<void> scan_escape();
    JsonResult<JsonNumber> scan_number();
    JsonResult<void> skip_string();

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t token_ = 0;
    bool first_ = false;  // no member or element of the open container read yet
    std::string scratch_;
};

}  // namespace florvane
