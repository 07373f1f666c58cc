#include "qelt-config/json_value.hpp"

#include <charconv>
#include <cmath>

#include <suite-base/check.hpp>

#include "scanner.hpp"

namespace qelt {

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

std::expected<JsonValue, DecodeError> JsonValue::parse(std::string_view text) {
    detail::Scanner s(text);
    detail::Budget budget;
    auto value = s.parse_value(budget);
    if (!value) return value;
    s.skip_ws();
    if (!s.at_end())
        return std::unexpected(s.error(DecodeErrorKind::trailing_characters, "trailing characters"));
    return value;
}

namespace {

void write_escaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

template <class T>
void write_number(std::string& out, T value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void write_floating(std::string& out, double d) {
    // No configuration value is a float; keep whatever reads back as the same float.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    std::size_t start = out.size();
    write_number(out, d);
    if (out.find_first_of(".eE", start) == std::string::npos) out += ".0";
}

void indent(std::string& out, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void write_pretty(std::string& out, const JsonValue& v, int depth) {
    switch (v.kind()) {
        case JsonValue::Kind::null:
            out += "null";
            return;
        case JsonValue::Kind::boolean:
            out += v.as_bool() ? "true" : "false";
            return;
        case JsonValue::Kind::unsigned_integer:
            write_number(out, v.as_unsigned());
            return;
        case JsonValue::Kind::negative_integer:
            write_number(out, v.as_negative());
            return;
        case JsonValue::Kind::floating:
            write_floating(out, v.as_floating());
            return;
        case JsonValue::Kind::string:
            write_escaped(out, v.as_string());
            return;
        case JsonValue::Kind::array: {
            const auto& a = v.as_array();
            if (a.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            bool first = true;
            for (const auto& element : a) {
                out += first ? "\n" : ",\n";
                first = false;
                indent(out, depth + 1);
                write_pretty(out, element, depth + 1);
            }
            out.push_back('\n');
            indent(out, depth);
            out.push_back(']');
            return;
        }
        case JsonValue::Kind::object: {
            const auto& o = v.as_object();
            if (o.empty()) {
                out += "{}";
                return;
            }
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : o) {
                out += first ? "\n" : ",\n";
                first = false;
                indent(out, depth + 1);
                write_escaped(out, key);
                out += ": ";
                write_pretty(out, member, depth + 1);
            }
            out.push_back('\n');
            indent(out, depth);
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

std::string JsonValue::to_pretty_text() const {
    std::string out;
    write_pretty(out, *this, 0);
    return out;
}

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
