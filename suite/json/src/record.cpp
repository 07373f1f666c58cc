/*
 * Reads single JSON values into float, u32, u8, bool and std::string, and builds the error texts
 * that the container and record readers share. Each reader peeks first. A value of another kind
 * becomes an invalid-type error naming what was found. A number that has a fraction or is out of
 * range becomes an error placed at its first byte. Length and trailing errors go to the reader's
 * token offset.
 */
#include <suite-json/record.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace suite::json {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a number text that did not fit an f32 lies below 1 in magnitude (so it
// underflowed to zero) rather than above the f32 range.
bool is_below_one(std::string_view text) {
    // Precondition: well-formed number text. magnitude is the decimal exponent of the first
    // nonzero digit plus the written exponent: "123e-40" gives 2 - 40 = -38 and "0.00012e3" gives
    // -4 + 3 = -1, both below one, while "1e50" gives 50.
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

template <class UInt>
[[nodiscard]] Result<void> read_unsigned(Reader& reader, UInt& out, std::string_view expected) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::number) return std::unexpected(invalid_type(reader, expected));
    // Taken before read_number consumes the number, so its errors point at the number's first
    // byte.
    const std::size_t at = reader.offset();
    auto number = reader.read_number();
    if (!number) return std::unexpected(number.error());
    // Only the text's form counts, so 1.0 is refused like 1.5: "invalid type: floating point
    // `1.0`, expected u32".
    if (!number->integral)
        return std::unexpected(reader.error_at(
            at, ErrorKind::invalid_type,
            "invalid type: " + describe_number(*number) + ", expected " + std::string(expected)));
    std::string_view digits = number->text;
    if (number->negative) digits.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool fits = ec == std::errc() && value <= std::numeric_limits<UInt>::max();
    // -0 is accepted as 0. Any other negative number, or one past UInt's maximum, is invalid: 256
    // for u8 gives "invalid value: integer `256`, expected u8".
    if (!fits || (number->negative && value != 0))
        return std::unexpected(reader.error_at(
            at, ErrorKind::invalid_value,
            "invalid value: " + describe_number(*number) + ", expected " + std::string(expected)));
    out = static_cast<UInt>(value);
    return {};
}

}  // namespace

Error invalid_type(Reader& reader, std::string_view expected) {
    // The offset is taken before describe_value consumes a scalar. If that value is malformed, its
    // own error is returned instead.
    const std::size_t at = reader.offset();
    auto found = reader.describe_value();
    if (!found) return found.error();
    return reader.error_at(at, ErrorKind::invalid_type,
                           "invalid type: " + *found + ", expected " + std::string(expected));
}

namespace detail {

std::string array_length_text(std::size_t n) {
    return "an array of length " + std::to_string(n);
}

std::string record_length_text(std::string_view type_text, std::size_t members) {
    return std::string(type_text) + " with " + std::to_string(members) +
           (members == 1 ? " element" : " elements");
}

Error invalid_length(const Reader& reader, std::size_t count, std::string_view expected) {
    return reader.error_at(reader.token_offset(), ErrorKind::invalid_length,
                           "invalid length " + std::to_string(count) + ", expected " + std::string(expected));
}

Error trailing_characters(const Reader& reader) {
    return reader.error_at(reader.token_offset(), ErrorKind::trailing_characters, "trailing characters");
}

}  // namespace detail

Result<void> read_json(Reader& reader, float& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::number) return std::unexpected(invalid_type(reader, "f32"));
    const std::size_t at = reader.offset();
    auto number = reader.read_number();
    if (!number) return std::unexpected(number.error());
    const std::string_view text = number->text;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // result_out_of_range is taken as either overflow or underflow, and is_below_one decides.
    // 1e-50 becomes 0 and -1e-50 becomes -0, while 1e39 is refused as floating point `1e+39`.
    if (ec == std::errc::result_out_of_range && is_below_one(text)) {
        value = number->negative ? -0.0f : 0.0f;
    } else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::unexpected(reader.error_at(
            at, ErrorKind::invalid_value, "invalid value: " + describe_number(*number) + ", expected f32"));
    }
    out = value;
    return {};
}

Result<void> read_json(Reader& reader, std::uint32_t& out) {
    return read_unsigned(reader, out, "u32");
}

Result<void> read_json(Reader& reader, std::uint8_t& out) {
    return read_unsigned(reader, out, "u8");
}

Result<void> read_json(Reader& reader, bool& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::boolean) return std::unexpected(invalid_type(reader, "a boolean"));
    auto value = reader.read_bool();
    if (!value) return std::unexpected(value.error());
    out = *value;
    return {};
}

Result<void> read_json(Reader& reader, std::string& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::string) return std::unexpected(invalid_type(reader, "a string"));
    auto value = reader.read_string();
    if (!value) return std::unexpected(value.error());
    // The view may point into the reader's scratch buffer, so it is copied here.
    out.assign(*value);
    return {};
}

}  // namespace suite::json
