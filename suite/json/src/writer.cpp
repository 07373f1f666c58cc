/*
 * Writes JSON text into a caller's std::string. Free functions format numbers, integers and
 * strings, and Writer lays out nested objects and arrays with two-space indentation, one member or
 * element per line. Writer keeps a stack of frames, one per open container, each recording whether
 * it is an object and whether it has a member yet, plus an after_key_ flag. Every value method
 * first calls before_value, which writes an array element's comma and newline or uses up the
 * pending key in an object. Calls must follow JSON shape (in an object, key then one value; close
 * matches the innermost open), and suite::check rejects anything else.
 */
#include <suite-json/writer.hpp>

#include <charconv>
#include <cmath>

#include <suite-base/check.hpp>
#include <suite-base/utf8.hpp>

namespace suite::json {

namespace {

// `digits` (significant, no point) times 10^`exponent` for the first digit,
// laid out by the rules of append_number.
void append_decimal(std::string& out, std::string_view digits, int exponent) {
    const int k = static_cast<int>(digits.size());
    // Outside -6..12 the number goes out in scientific form with an explicit sign and no padded
    // exponent: digits "15" with exponent -7 give "1.5e-7", and digits "1" with 13 give "1e+13".
    if (exponent < -6 || exponent > 12) {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits.substr(1));
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        out.append(std::to_string(exponent < 0 ? -exponent : exponent));
    } else if (exponent < 0) {
        // A negative exponent puts -exponent-1 zeros after "0.": digits "5" with exponent -2 give
        // "0.05".
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else if (exponent >= k - 1) {
        out.append(digits);
        out.append(static_cast<std::size_t>(exponent - k + 1), '0');
        out.append(".0");
    } else {
        // The point falls inside the digits: "1234" with exponent 1 gives "12.34".
        out.append(digits.substr(0, static_cast<std::size_t>(exponent + 1)));
        out.push_back('.');
        out.append(digits.substr(static_cast<std::size_t>(exponent + 1)));
    }
}

template <class Float>
void append_floating(std::string& out, Float value) {
    // JSON has no NaN or infinity, so these are written as null.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // signbit also catches negative zero, so -0.0 is written as "-0.0".
    if (std::signbit(value)) {
        out.push_back('-');
        value = -value;
    }
    if (value == 0) {
        out.append("0.0");
        return;
    }
    // The shortest round-trip digits, in scientific form: d[.ddd]e±XX.
    char buffer[64];
    // With scientific format and no precision, to_chars gives the shortest digits that read back
    // to the same value.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    suite::check(ec == std::errc(), "to_chars of a finite number failed");
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Everything before 'e' is the mantissa with at most one point, which is dropped: "1.5e-07"
    // leaves the digits "15".
    const std::size_t e = text.find('e');
    char digits[32];
    std::size_t count = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits[count++] = text[i];
    int exponent = 0;
    // The '+' sign is skipped because from_chars for integers accepts '-' but not '+'. "-07"
    // parses as -7.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
    append_decimal(out, std::string_view(digits, count), exponent);
}

template <class Integer>
void append_integer(std::string& out, Integer value) {
    // 24 bytes hold the 20 digits of the largest uint64 and the sign plus 19 digits of the
    // smallest int64.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// The escape of an ASCII byte, or nullptr when it goes as it is.
const char* escape_of(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            return nullptr;
    }
}

}  // namespace

void append_number(std::string& out, float value) {
    append_floating(out, value);
}
void append_number(std::string& out, double value) {
    append_floating(out, value);
}

void append_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Bytes that need no change are copied in batches: the pending run is flushed only before an
    // escape or a replacement.
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A valid UTF-8 sequence stays in the run. An invalid one flushes the run, writes U+FFFD
        // and skips the length decode_utf8_at reports, so "\xC0\xAF" yields two replacements.
        if (c >= 0x80) {
            const std::size_t length = suite::utf8_sequence_length(text.substr(i));
            if (length > 0) {
                i += length;
                continue;
            }
            out.append(text.substr(run, i - run));
            out.append("\xEF\xBF\xBD");
            i += suite::decode_utf8_at(text, i).length;
            run = i;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.substr(run, i - run));
        if (const char* escape = escape_of(c)) {
            out.append(escape);
        } else {
            out.append("\\u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
        // The escaped byte is consumed, and the next run begins after it.
        run = ++i;
    }
    out.append(text.substr(run));
    out.push_back('"');
}

void Writer::new_line(std::size_t level) {
    out_.push_back('\n');
    out_.append(level * 2, ' ');
}

void Writer::before_value() {
    // A top-level value gets no comma, newline or indent.
    if (frames_.empty()) return;
    Frame& frame = frames_.back();
    if (frame.is_object) {
        // key() has already written the comma and newline for this member, so the value only
        // clears the pending key.
        suite::check(after_key_, "json::Writer: an object member needs its key first");
        after_key_ = false;
        return;
    }
    if (frame.has_member) out_.push_back(',');
    frame.has_member = true;
    // Indent depth is the number of open containers, so an element of a top-level array sits 2
    // spaces in.
    new_line(frames_.size());
}

void Writer::open(char bracket, bool is_object) {
    // before_value runs first so the bracket lands after the comma, newline or key of its
    // enclosing container.
    before_value();
    out_.push_back(bracket);
    frames_.push_back({is_object, false});
}

void Writer::close(char bracket, bool is_object) {
    // The !after_key_ test rejects closing an object whose last key has no value.
    suite::check(!frames_.empty() && frames_.back().is_object == is_object && !after_key_,
                 "json::Writer: close does not match the open object or array");
    const bool has_member = frames_.back().has_member;
    frames_.pop_back();
    // Only a container with members puts its closing bracket on its own line at the parent's
    // depth, so empty ones come out as "{}" and "[]".
    if (has_member) new_line(frames_.size());
    out_.push_back(bracket);
}

void Writer::begin_object() {
    open('{', true);
}
void Writer::end_object() {
    close('}', true);
}
void Writer::begin_array() {
    open('[', false);
}
void Writer::end_array() {
    close(']', false);
}

void Writer::key(std::string_view name) {
    suite::check(!frames_.empty() && frames_.back().is_object && !after_key_,
                 "json::Writer: a key outside an object");
    Frame& frame = frames_.back();
    if (frame.has_member) out_.push_back(',');
    frame.has_member = true;
    new_line(frames_.size());
    append_string(out_, name);
    out_.append(": ");
    // The next value call sees this flag and skips the array layout in before_value.
    after_key_ = true;
}

void Writer::null() {
    before_value();
    out_.append("null");
}

void Writer::boolean(bool value) {
    before_value();
    out_.append(value ? "true" : "false");
}

void Writer::number(float value) {
    before_value();
    append_number(out_, value);
}

void Writer::number(double value) {
    before_value();
    append_number(out_, value);
}

void Writer::unsigned_integer(std::uint64_t value) {
    before_value();
    append_integer(out_, value);
}

void Writer::signed_integer(std::int64_t value) {
    before_value();
    append_integer(out_, value);
}

void Writer::string(std::string_view text) {
    before_value();
    append_string(out_, text);
}

}  // namespace suite::json
