/*
 * Converts JSON values into floats, unsigned integers, booleans and strings, and builds the typed
 * errors that other readers share. Each read_json overload peeks first, so a value of the wrong
 * kind is described by invalid_type before anything is consumed. Each also records the value's
 * offset, so range errors point at the start of the number. Numbers are checked against the target
 * type only after the reader has accepted them as JSON.
 */
#include <florvane-core/json_record.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace florvane {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a number text that did not fit an f32 lies below 1 in magnitude (so it
// underflowed to zero) rather than above the f32 range.
bool is_below_one(std::string_view text) {
    // The text has already passed scan_number, so at least one digit follows the optional sign.
    // magnitude is the power of ten of the leading digit: 123 gives 2, 0.0004 gives -4, and a bare
    // 0 stays 0. An exponent shifts it, so 0.0004e-40 gives -44 and counts as below one, while
    // 123e50 gives 52.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    std::int64_t magnitude = 0;  // decimal exponent of the first significant digit
    if (text[i] != '0') {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        magnitude = static_cast<std::int64_t>(i - start) - 1;
    } else {
        ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            std::int64_t zeros = 0;
            while (i < text.size() && text[i] == '0') {
                ++zeros;
                ++i;
            }
            magnitude = -1 - zeros;
        }
    }
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::size_t k = e + 1;
        const bool negative = text[k] == '-';
        if (text[k] == '+' || text[k] == '-') ++k;
        std::int64_t exponent = 0;
        for (; k < text.size(); ++k)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[k] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude < 0;
}

// Shared by the u32 and u8 readers. A fraction or exponent gives invalid_type even when the value
// is whole, as with 1.0 or 1e2. An integer outside 0 to UInt's max gives invalid_value; examples
// are 256 for u8, -1, or anything past uint64. -0 is accepted as 0.
template <class UInt>
JsonResult<void> read_unsigned(JsonReader& reader, UInt& out, std::string_view expected) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::number) return std::unexpected(invalid_type(reader, expected));
    const std::size_t at = reader.offset();
    auto number = reader.read_number();
    if (!number) return std::unexpected(number.error());
    if (!number->integral)
        return std::unexpected(reader.error_at(
            at, JsonErrorKind::invalid_type,
            "invalid type: " + describe_number(*number) + ", expected " + std::string(expected)));
    std::string_view digits = number->text;
    // The magnitude is parsed as unsigned, and the sign is checked afterwards.
    if (number->negative) digits.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool fits = ec == std::errc() && value <= std::numeric_limits<UInt>::max();
    if (!fits || (number->negative && value != 0))
        return std::unexpected(reader.error_at(
            at, JsonErrorKind::invalid_value,
            "invalid value: " + describe_number(*number) + ", expected " + std::string(expected)));
    out = static_cast<UInt>(value);
    return {};
}

}  // namespace

// Builds the error for a value of the wrong kind. The offset is taken before describe_value
// consumes anything, so the error points at the value's first character. If describing the value
// fails, that syntax error is returned instead.
JsonError invalid_type(JsonReader& reader, std::string_view expected) {
    const std::size_t at = reader.offset();
    auto found = reader.describe_value();
    if (!found) return found.error();
    return reader.error_at(at, JsonErrorKind::invalid_type,
                           "invalid type: " + *found + ", expected " + std::string(expected));
}

namespace json_detail {

std::string array_length_text(std::size_t n) {
    return "an array of length " + std::to_string(n);
}

// Uses token_offset, the position that next_key or next_element last recorded, so the error points
// at the token where the count was settled, such as the ] that ended a too-short array.
JsonError invalid_length(const JsonReader& reader, std::size_t count, std::string_view expected) {
    return reader.error_at(reader.token_offset(), JsonErrorKind::invalid_length,
                           "invalid length " + std::to_string(count) + ", expected " + std::string(expected));
}

JsonError trailing_characters(const JsonReader& reader) {
    return reader.error_at(reader.token_offset(), JsonErrorKind::trailing_characters, "trailing characters");
}

}  // namespace json_detail

// Parses straight into a float with from_chars. A result that is out of range but has magnitude
// below one becomes a zero of the same sign, as with 1e-50. A result above the f32 range, such as
// 1e39, is an invalid_value error, and so is a partial parse or a non-finite result.
JsonResult<void> read_json(JsonReader& reader, float& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::number) return std::unexpected(invalid_type(reader, "f32"));
    const std::size_t at = reader.offset();
    auto number = reader.read_number();
    if (!number) return std::unexpected(number.error());
    const std::string_view text = number->text;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range && is_below_one(text)) {
        value = number->negative ? -0.0f : 0.0f;
    } else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::unexpected(
            reader.error_at(at, JsonErrorKind::invalid_value,
                            "invalid value: " + describe_number(*number) + ", expected f32"));
    }
    out = value;
    return {};
}

JsonResult<void> read_json(JsonReader& reader, std::uint32_t& out) {
    return read_unsigned(reader, out, "u32");
}

JsonResult<void> read_json(JsonReader& reader, std::uint8_t& out) {
    return read_unsigned(reader, out, "u8");
}

JsonResult<void> read_json(JsonReader& reader, bool& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::boolean) return std::unexpected(invalid_type(reader, "a boolean"));
    auto value = reader.read_bool();
    if (!value) return std::unexpected(value.error());
    out = *value;
    return {};
}

JsonResult<void> read_json(JsonReader& reader, std::string& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::string) return std::unexpected(invalid_type(reader, "a string"));
    auto value = reader.read_string();
    if (!value) return std::unexpected(value.error());
    out.assign(*value);
    return {};
}

}  // namespace florvane
