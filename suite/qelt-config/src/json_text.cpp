/*
 * Builds JsonValue trees from the shared reader and converts its failures into DecodeError.
 * parse_value walks the reader recursively, taking one nesting level per array or object, and uses
 * read_number to sort each number into unsigned, negative or floating. found_name consumes a value
 * only to name its kind in messages. Reader errors go through the kind table and keep the reader's
 * line and column, while errors raised here are positioned from a byte offset through error_at.
 */
#include "json_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qelt::detail {

namespace json = suite::json;

namespace {

// The configuration's kind of each reader kind, in the order of
// suite::json::ErrorKind; the kinds of other record forms never arise here.
constexpr std::array kKinds{
    DecodeErrorKind::syntax,          DecodeErrorKind::end_of_input,        DecodeErrorKind::invalid_string,
    DecodeErrorKind::trailing_comma,  DecodeErrorKind::trailing_characters, DecodeErrorKind::recursion_limit,
    DecodeErrorKind::syntax,  // missing field
    DecodeErrorKind::duplicate_field, DecodeErrorKind::invalid_type,        DecodeErrorKind::invalid_value,
    DecodeErrorKind::invalid_length,
    DecodeErrorKind::syntax,  // unknown variant
    DecodeErrorKind::syntax,  // expected value
};
// Ties the table length to the last reader kind, expected_value, so a mismatch in length fails to
// compile.
static_assert(kKinds.size() == static_cast<std::size_t>(json::ErrorKind::expected_value) + 1);

}  // namespace

// The reader kind's underlying value indexes kKinds, and its line, column and message are kept.
DecodeError decode_error(const json::Error& error) {
    return DecodeError{kKinds[static_cast<std::size_t>(error.kind)], error.message,
                       TextPosition{error.line, error.column}};
}

// Uses the reader only to turn an offset into a line and column; the syntax kind and empty message
// passed to it are discarded.
DecodeError error_at(const json::Reader& reader, std::size_t offset, DecodeErrorKind kind,
                     std::string message) {
    const json::Error where = reader.error_at(offset, json::ErrorKind::syntax, {});
    return DecodeError{kind, std::move(message), TextPosition{where.line, where.column}};
}

std::string invalid_type_message(std::string_view found, std::string_view expected) {
    std::string m = "invalid type: ";
    m += found;
    m += ", expected ";
    m += expected;
    return m;
}

// Examples: "42" is unsigned 42; "-5" drops its sign to read 5 and becomes negative -5; "-0" has
// value 0 and falls through to floating; "18446744073709551616" overflows from_chars and also
// becomes floating.
Result<Number> read_number(json::Reader& reader, Conversion conversion) {
    const std::size_t start = reader.offset();
    auto read = reader.read_number();
    if (!read) return fail(read.error());
    Number number;
    if (read->integral) {
        std::string_view digits = read->text;
        if (read->negative) digits.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const bool fits = ec == std::errc();
        // 2^63 is the magnitude of the smallest std::int64_t, which cannot be produced by negating
        // a positive std::int64_t.
        constexpr std::uint64_t negative_limit = std::uint64_t{1} << 63;
        if (fits && !read->negative) {
            number.kind = JsonValue::Kind::unsigned_integer;
            number.u = value;
            return number;
        }
        // Zero is excluded because JsonValue::negative_integer requires a value below zero.
        // Example: "-9223372036854775808" equals the limit and maps straight to the int64 minimum.
        if (fits && read->negative && value != 0 && value <= negative_limit) {
            number.kind = JsonValue::Kind::negative_integer;
            number.n = value == negative_limit ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(value);
            return number;
        }
    }
    number.kind = JsonValue::Kind::floating;
    // A kind-only read leaves d at 0 and skips the range check.
    if (conversion == Conversion::kind_only) return number;
    const std::string_view text = read->text;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number.d);
    // from_chars reports out_of_range both for overflow and for underflow. strtod, which needs the
    // NUL-terminated copy, tells them apart: "1e400" gives infinity and fails, while "1e-400"
    // keeps 0 or a subnormal.
    if (ec == std::errc::result_out_of_range) {
        // strtod tells an overflow (infinite) from an underflow (0 or a subnormal).
        const std::string copy(text);
        number.d = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(number.d))
            return std::unexpected(error_at(reader, start, DecodeErrorKind::syntax, "number out of range"));
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        return std::unexpected(error_at(reader, start, DecodeErrorKind::syntax, "invalid number"));
    }
    return number;
}

// Maps and sequences are named from peek alone and left unread at the reader's position.
Result<std::string> found_name(json::Reader& reader) {
    auto type = reader.peek();
    if (!type) return fail(type.error());
    switch (*type) {
        case json::Type::object:
            return "map";
        case json::Type::array:
            return "sequence";
        case json::Type::string:
            if (auto s = reader.read_string(); !s) return fail(s.error());
            return "string";
        case json::Type::null:
            if (auto n = reader.read_null(); !n) return fail(n.error());
            return "null";
        case json::Type::boolean:
            if (auto b = reader.read_bool(); !b) return fail(b.error());
            return "boolean";
        case json::Type::number: {
            auto n = read_number(reader, Conversion::kind_only);
            if (!n) return std::unexpected(n.error());
            // Both integer kinds are named "integer", and the kind-only read means "1e400" is
            // named "floating point" instead of failing on range.
            return n->kind == JsonValue::Kind::floating ? "floating point" : "integer";
        }
    }
    return "value";
}

// Scalars are returned directly; arrays and objects fall through the switch to the shared
// container code below.
Result<JsonValue> parse_value(json::Reader& reader) {
    auto type = reader.peek();
    if (!type) return fail(type.error());
    switch (*type) {
        case json::Type::string: {
            auto s = reader.read_string();
            if (!s) return fail(s.error());
            return JsonValue(*s);
        }
        case json::Type::number: {
            auto n = read_number(reader, Conversion::full);
            if (!n) return std::unexpected(n.error());
            switch (n->kind) {
                case JsonValue::Kind::unsigned_integer:
                    return JsonValue::unsigned_integer(n->u);
                case JsonValue::Kind::negative_integer:
                    return JsonValue::negative_integer(n->n);
                default:
                    return JsonValue::floating(n->d);
            }
        }
        case json::Type::boolean: {
            auto b = reader.read_bool();
            if (!b) return fail(b.error());
            return JsonValue(*b);
        }
        case json::Type::null: {
            if (auto n = reader.read_null(); !n) return fail(n.error());
            return JsonValue();
        }
        case json::Type::array:
        case json::Type::object:
            break;
    }
    // enter counts one open container against kReadOptions.max_depth of 127, failing past it;
    // leave after the closing step gives the level back.
    if (auto level = reader.enter(); !level) return fail(level.error());
    JsonValue result;
    if (*type == json::Type::array) {
        if (auto open = reader.begin_array(); !open) return fail(open.error());
        result = JsonValue::array();
        while (true) {
            auto more = reader.next_element();
            if (!more) return fail(more.error());
            if (!*more) break;
            auto element = parse_value(reader);
            if (!element) return element;
            result.as_array().push_back(std::move(*element));
        }
    } else {
        if (auto open = reader.begin_object(); !open) return fail(open.error());
        result = JsonValue::object();
        while (true) {
            auto key = reader.next_key();
            if (!key) return fail(key.error());
            if (!*key) break;
            std::string name(**key);
            auto member = parse_value(reader);
            if (!member) return member;
            // Example: {"a":1,"a":2} yields a member "a" holding 2.
            result.as_object().insert_or_assign(std::move(name), std::move(*member));
        }
    }
    reader.leave();
    return result;
}

}  // namespace qelt::detail
