/*
 * Implements JsonValue's accessors, lookup, parsing and pretty text. Each as_ accessor runs
 * suite::check on the kind before std::get, so asking for the wrong kind fails the check with a
 * message naming the expected kind. parse reads one value with parse_value and then requires
 * reader.finish, so text after the value is an error. to_pretty_text walks the tree recursively
 * into a suite::json::Writer, and to_string(Kind) supplies the kind names used in invalid-type
 * messages.
 */
#include "qelt-config/json_value.hpp"

#include <suite-base/check.hpp>
#include <suite-json/writer.hpp>

#include "json_text.hpp"

namespace qelt {

// Zero and positive integers belong to the unsigned kind, so requiring a value below zero keeps
// every integer in exactly one kind.
JsonValue JsonValue::negative_integer(std::int64_t n) {
    suite::check(n < 0, "JsonValue::negative_integer: the value must be below zero");
    return JsonValue(Tag{}, n);
}

bool JsonValue::as_bool() const {
    suite::check(kind() == Kind::boolean, "JsonValue: not a boolean");
    return std::get<bool>(v_);
}
std::uint64_t JsonValue::as_unsigned() const {
    suite::check(kind() == Kind::unsigned_integer, "JsonValue: not an unsigned integer");
    return std::get<std::uint64_t>(v_);
}
std::int64_t JsonValue::as_negative() const {
    suite::check(kind() == Kind::negative_integer, "JsonValue: not a negative integer");
    return std::get<std::int64_t>(v_);
}
double JsonValue::as_floating() const {
    suite::check(kind() == Kind::floating, "JsonValue: not a floating-point number");
    return std::get<double>(v_);
}
const std::string& JsonValue::as_string() const {
    suite::check(kind() == Kind::string, "JsonValue: not a string");
    return std::get<std::string>(v_);
}
std::string& JsonValue::as_string() {
    suite::check(kind() == Kind::string, "JsonValue: not a string");
    return std::get<std::string>(v_);
}
const JsonValue::Array& JsonValue::as_array() const {
    suite::check(kind() == Kind::array, "JsonValue: not an array");
    return std::get<Array>(v_);
}
JsonValue::Array& JsonValue::as_array() {
    suite::check(kind() == Kind::array, "JsonValue: not an array");
    return std::get<Array>(v_);
}
const JsonValue::Object& JsonValue::as_object() const {
    suite::check(kind() == Kind::object, "JsonValue: not an object");
    return std::get<Object>(v_);
}
JsonValue::Object& JsonValue::as_object() {
    suite::check(kind() == Kind::object, "JsonValue: not an object");
    return std::get<Object>(v_);
}

// Returns null both for a value that is not an object and for a missing key, without failing a
// check.
const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const auto& o = std::get<Object>(v_);
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

JsonValue* JsonValue::find(std::string_view key) {
    if (!is_object()) return nullptr;
    auto& o = std::get<Object>(v_);
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

// finish runs only after a value was read, so its error reports what follows that value.
std::expected<JsonValue, DecodeError> JsonValue::parse(std::string_view text) {
    suite::json::Reader reader(text, detail::kReadOptions);
    auto value = detail::parse_value(reader);
    if (!value) return value;
    if (auto end = reader.finish(); !end) return detail::fail(end.error());
    return value;
}

namespace {

// Recursion follows the value's nesting; object members are written in the Object's own iteration
// order.
void write_pretty(suite::json::Writer& out, const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::null:
            out.null();
            return;
        case JsonValue::Kind::boolean:
            out.boolean(v.as_bool());
            return;
        case JsonValue::Kind::unsigned_integer:
            out.unsigned_integer(v.as_unsigned());
            return;
        case JsonValue::Kind::negative_integer:
            out.signed_integer(v.as_negative());
            return;
        case JsonValue::Kind::floating:
            out.number(v.as_floating());
            return;
        case JsonValue::Kind::string:
            out.string(v.as_string());
            return;
        case JsonValue::Kind::array:
            out.begin_array();
            for (const auto& element : v.as_array())
                write_pretty(out, element);
            out.end_array();
            return;
        case JsonValue::Kind::object:
            out.begin_object();
            for (const auto& [key, member] : v.as_object()) {
                out.key(key);
                write_pretty(out, member);
            }
            out.end_object();
            return;
    }
}

}  // namespace

// The writer appends into `text`, and its layout is whatever suite::json::Writer produces.
std::string JsonValue::to_pretty_text() const {
    std::string text;
    suite::json::Writer writer(text);
    write_pretty(writer, *this);
    return text;
}

// Both integer kinds share the name "integer", matching found_name, so messages do not depend on
// sign. Example: "invalid type: integer, expected a string".
const char* to_string(JsonValue::Kind kind) {
    switch (kind) {
        case JsonValue::Kind::null:
            return "null";
        case JsonValue::Kind::boolean:
            return "boolean";
        case JsonValue::Kind::unsigned_integer:
            return "integer";
        case JsonValue::Kind::negative_integer:
            return "integer";
        case JsonValue::Kind::floating:
            return "floating point";
        case JsonValue::Kind::string:
            return "string";
        case JsonValue::Kind::array:
            return "sequence";
        case JsonValue::Kind::object:
            return "map";
    }
    return "value";
}

}  // namespace qelt
