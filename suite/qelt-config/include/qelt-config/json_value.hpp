#pragma once
// An in-memory JSON document: the value form of the configuration records and
// the operand of the layer merge. Numbers keep three kinds apart (unsigned
// integer, negative integer, float); objects keep one entry per key, visited in
// ascending byte order of the keys.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qelt-config/decode_error.hpp"

namespace qelt {

class JsonValue {
  public:
    using Array = std::vector<JsonValue>;
    // std::string compares through char_traits<char>, that is byte-wise as unsigned bytes.
    using Object = std::map<std::string, JsonValue, std::less<>>;

    enum class Kind : std::uint8_t {
        null,
        boolean,
        unsigned_integer,
        negative_integer,
        floating,
        string,
        array,
        object
    };

    JsonValue() = default;  // null
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : v_(b) {}
    JsonValue(std::string s) : v_(std::move(s)) {}
    JsonValue(std::string_view s) : v_(std::string(s)) {}
    JsonValue(const char* s) : v_(std::string(s)) {}
    JsonValue(Array a) : v_(std::move(a)) {}
    JsonValue(Object o) : v_(std::move(o)) {}

    static JsonValue unsigned_integer(std::uint64_t u) { return JsonValue(Tag{}, u); }
    // `n` must be below zero (a stopping check): zero and up are unsigned integers.
    static JsonValue negative_integer(std::int64_t n);
    static JsonValue floating(double d) { return JsonValue(Tag{}, d); }
    static JsonValue object() { return JsonValue(Object{}); }
    static JsonValue array() { return JsonValue(Array{}); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is_null() const { return kind() == Kind::null; }
    bool is_object() const { return kind() == Kind::object; }
    bool is_array() const { return kind() == Kind::array; }
    bool is_string() const { return kind() == Kind::string; }

    // Checked accessors: asking for another kind stops the process.
    bool as_bool() const;
    std::uint64_t as_unsigned() const;
    std::int64_t as_negative() const;
    double as_floating() const;
    const std::string& as_string() const;
    std::string& as_string();
    const Array& as_array() const;
    Array& as_array();
    const Object& as_object() const;
    Object& as_object();

    // The member under `key` of an object; null for a missing key or a value that is not an object.
    const JsonValue* find(std::string_view key) const;
    JsonValue* find(std::string_view key);

    // True for an object without members.
    bool is_empty_object() const { return is_object() && as_object().empty(); }

    // Parses one JSON text (RFC 8259, strict): only white space may follow the
    // value, a repeated key keeps the later value, and at most 127 arrays and
    // objects may be open at once. Errors carry a line and column.
    [[nodiscard]] static std::expected<JsonValue, DecodeError> parse(std::string_view text);

    // The indented text form: two spaces per level, "key": value, keys in byte
    // order, no byte-order mark and no line break at the end.
    std::string to_pretty_text() const;

    // Same kind and equal content; numbers of different kinds never compare
    // equal and a NaN equals nothing.
    friend bool operator==(const JsonValue&, const JsonValue&) = default;

  private:
    struct Tag {};
    JsonValue(Tag, std::uint64_t u) : v_(u) {}
    JsonValue(Tag, std::int64_t n) : v_(n) {}
    JsonValue(Tag, double d) : v_(d) {}

    std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> v_;
};

// A short name of the kind, as error messages use it ("string", "map"...).
const char* to_string(JsonValue::Kind kind);

}  // namespace qelt
