/*
 * Reads JSON text byte by byte. A Scanner walks a string view by position, and each reading step
 * returns a Result that carries a DecodeError with a kind, a message and a one-based line and
 * column. parse_value builds a JsonValue tree, recursing into containers under a depth Budget.
 * skip_value checks and passes over a value using an explicit stack instead of recursion.
 * found_name reports the next value's kind for mismatch messages and returns to where it started.
 * Strings are checked for control bytes, UTF-8 and escapes, surrogate pairs included. Integers
 * stay exact within 64 bits.
 */
#include "scanner.hpp"

#include <suite-base/utf8.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace qelt::detail {
namespace {

// ASCII digits only, unaffected by locale.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Example: ("string", "u32") gives "invalid type: string, expected u32".
std::string invalid_type_message(std::string_view found, std::string_view expected) {
    std::string m = "invalid type: ";
    m += found;
    m += ", expected ";
    m += expected;
    return m;
}

DecodeError Scanner::error_at(std::size_t offset, DecodeErrorKind kind, std::string message) const {
    offset = std::min(offset, text_.size());
    std::string_view before = text_.substr(0, offset);
    TextPosition where;
    where.line = 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t line_start = before.rfind('\n');
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    where.column = 1 + (offset - line_start);
    return DecodeError{kind, std::move(message), where};
}

// Skips whitespace first, so after a success peek() is the next significant byte. At the end it
// reports EOF naming what was being parsed, e.g. "EOF while parsing an object".
Result<void> Scanner::expect_more(const char* what) {
    skip_ws();
    if (at_end())
        return std::unexpected(
            error(DecodeErrorKind::end_of_input, std::string("EOF while parsing ") + what));
    return {};
}

// Reports running out of input as an EOF error and a wrong byte as a syntax error, and consumes
// the byte only when it matches.
Result<void> Scanner::expect_char(char c, const char* what) {
    if (auto r = expect_more(what); !r) return r;
    if (peek() != c)
        return std::unexpected(error(DecodeErrorKind::syntax, std::string("expected `") + c + "`"));
    bump();
    return {};
}

// The caller must have pos_ on the opening quote; it is consumed without being checked. With out
// null, the string is only validated. On success pos_ is just past the closing quote.
Result<void> Scanner::read_string(std::string* out) {
    if (out) out->clear();
    bump();  // the opening quote
    for (;;) {
        // Copy the plain run in one go.
        std::size_t run = pos_;
        // Gathers the longest stretch of plain ASCII that needs no checking and appends it in one
        // step. It stops at a quote, a backslash, a control byte or a non-ASCII byte.
        while (run < text_.size()) {
            auto c = static_cast<unsigned char>(text_[run]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++run;
        }
        if (out) out->append(text_.substr(pos_, run - pos_));
        pos_ = run;
        if (at_end())
            return std::unexpected(error(DecodeErrorKind::end_of_input, "EOF while parsing a string"));
        auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return {};
        }
        if (c < 0x20)
            return std::unexpected(error(DecodeErrorKind::invalid_string,
                                         "control character (\\u0000-\\u001F) found while parsing a string"));
        // A non-ASCII byte must begin a valid UTF-8 sequence; a length of 0 counts as invalid. The
        // whole sequence is copied unchanged.
        if (c >= 0x80) {
            std::size_t len = suite::utf8_sequence_length(text_.substr(pos_));
            if (len == 0)
                return std::unexpected(error(DecodeErrorKind::invalid_string, "invalid UTF-8 in string"));
            if (out) out->append(text_.substr(pos_, len));
            pos_ += len;
            continue;
        }
        // An escape.
        ++pos_;
        if (at_end())
            return std::unexpected(error(DecodeErrorKind::end_of_input, "EOF while parsing a string"));
        // Reads and consumes the escape letter. An unknown letter is reported at its own position,
        // pos_ - 1.
        char e = text_[pos_++];
        char plain = 0;
        switch (e) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u':
                break;
            default:
                return std::unexpected(error_at(pos_ - 1, DecodeErrorKind::invalid_string, "invalid escape"));
        }
        if (e != 'u') {
            if (out) out->push_back(plain);
            continue;
        }
        // Reads exactly four hex digits into a code unit. Fewer than four bytes left is reported
        // as EOF at the end of the text. A non-hex byte is reported where it stands.
        auto hex4 = [&]() -> Result<std::uint32_t> {
            if (text_.size() - pos_ < 4)
                return std::unexpected(
                    error_at(text_.size(), DecodeErrorKind::end_of_input, "EOF while parsing a string"));
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                int h = suite::hex_digit_value(text_[pos_]);
                if (h < 0) return std::unexpected(error(DecodeErrorKind::invalid_string, "invalid escape"));
                v = v * 16 + static_cast<std::uint32_t>(h);
                ++pos_;
            }
            return v;
        };
        auto cp = hex4();
        if (!cp) return std::unexpected(cp.error());
        std::uint32_t code = *cp;
        // A trailing surrogate on its own is rejected. It is valid only as the second half of a
        // pair, which is handled below.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return std::unexpected(
                error(DecodeErrorKind::invalid_string, "lone trailing surrogate in hex escape"));
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (text_.size() - pos_ < 2 || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                return std::unexpected(
                    error(DecodeErrorKind::invalid_string, "lone leading surrogate in hex escape"));
            // Steps over the backslash and u already checked above, so hex4 starts on the digits.
            pos_ += 2;
            auto low = hex4();
            if (!low) return std::unexpected(low.error());
            if (*low < 0xDC00 || *low > 0xDFFF)
                return std::unexpected(
                    error(DecodeErrorKind::invalid_string, "lone leading surrogate in hex escape"));
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        }
        if (out) suite::append_utf8(*out, code);
    }
}

// Follows JSON number syntax: an optional minus, an integer without leading zeros, an optional
// fraction and an optional exponent. With no fraction or exponent, the number stays an integer if
// it fits: unsigned up to 2^64-1, negative down to -2^63. Anything else becomes floating. When
// convert is false, only the kind and the syntax are checked, without computing the double.
Result<Number> Scanner::read_number(bool convert) {
    const std::size_t start = pos_;
    auto bad = [&]() { return std::unexpected(error(DecodeErrorKind::syntax, "invalid number")); };
    auto eof = [&]() {
        return std::unexpected(error(DecodeErrorKind::end_of_input, "EOF while parsing a value"));
    };
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        bump();
        // "-" at the end of the text is EOF, while "-x" fails as an invalid number at the check
        // below.
        if (at_end()) return eof();
    }
    const std::size_t int_start = pos_;
    if (!is_digit(peek())) return bad();
    // A leading 0 stands alone, so "01" reads as 0 and leaves "1" for the caller to reject as the
    // next byte.
    if (peek() == '0') {
        bump();
    } else {
        while (!at_end() && is_digit(peek()))
            bump();
    }
    const std::size_t int_end = pos_;
    bool fractional = false;
    if (!at_end() && peek() == '.') {
        fractional = true;
        bump();
        // "1." at the end of the text is EOF, and "1.e" is invalid, because a fraction needs at
        // least one digit.
        if (at_end()) return eof();
        if (!is_digit(peek())) return bad();
        while (!at_end() && is_digit(peek()))
            bump();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
        fractional = true;
        bump();
        if (!at_end() && (peek() == '+' || peek() == '-')) bump();
        if (at_end()) return eof();
        if (!is_digit(peek())) return bad();
        while (!at_end() && is_digit(peek()))
            bump();
    }
    Number num;
    // Only the integer part, without the minus sign, so from_chars computes the magnitude as a
    // uint64.
    std::string_view digits = text_.substr(int_start, int_end - int_start);
    if (!fractional) {
        std::uint64_t value = 0;
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // An integer too big for 64 bits makes from_chars report out of range. It then falls
        // through as floating: "18446744073709551616" becomes about 1.8446744073709552e19.
        bool fits = ec == std::errc() && p == digits.data() + digits.size();
        // 2^63 is the one negative magnitude that cannot be negated as an int64.
        // "-9223372036854775808" therefore maps directly to the int64 minimum.
        constexpr std::uint64_t neg_limit = std::uint64_t{1} << 63;
        if (fits && !negative) {
            num.kind = JsonValue::Kind::unsigned_integer;
            num.u = value;
            return num;
        }
        // "-0" gives value 0, fails this test and becomes the floating value -0.0, so the integer
        // kinds never hold a negative zero.
        if (fits && negative && value != 0 && value <= neg_limit) {
            num.kind = JsonValue::Kind::negative_integer;
            num.n = value == neg_limit ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(value);
            return num;
        }
    }
    num.kind = JsonValue::Kind::floating;
    if (!convert) return num;
    std::string_view literal = text_.substr(start, pos_ - start);
    // Parses the whole literal, minus sign included, as a double. from_chars reports out of range
    // for both overflow and underflow.
    auto [p, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), num.d);
    if (ec == std::errc::result_out_of_range) {
        // strtod tells an overflow (infinite) from an underflow (0 or a subnormal).
        std::string copy(literal);
        // The copy is needed because strtod requires a NUL-terminated string and the view has
        // none. An overflow such as "1e400" is an error, while an underflow such as "1e-400" keeps
        // strtod's 0 or subnormal result.
        num.d = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(num.d))
            return std::unexpected(error_at(start, DecodeErrorKind::syntax, "number out of range"));
    } else if (ec != std::errc() || p != literal.data() + literal.size()) {
        return std::unexpected(error_at(start, DecodeErrorKind::syntax, "invalid number"));
    }
    return num;
}

// Matches the word byte by byte: "tru" at the end of the text is EOF, and "trux" is "expected
// ident". What follows the word is not looked at, so the caller must check the next byte.
Result<void> Scanner::read_literal(std::string_view word) {
    for (char c : word) {
        if (at_end())
            return std::unexpected(error(DecodeErrorKind::end_of_input, "EOF while parsing a value"));
        if (peek() != c) return std::unexpected(error(DecodeErrorKind::syntax, "expected ident"));
        bump();
    }
    return {};
}

// Runs after each element. closed reports whether the container ended. A comma directly followed
// by the closing byte, as in "[1,]", is rejected as its own error kind, trailing_comma.
Result<void> Scanner::comma_or_close(char close, bool& closed, const char* what) {
    if (auto r = expect_more(what); !r) return r;
    closed = false;
    if (peek() == close) {
        bump();
        closed = true;
        return {};
    }
    if (peek() != ',')
        return std::unexpected(
            error(DecodeErrorKind::syntax, close == '}' ? "expected `,` or `}`" : "expected `,` or `]`"));
    bump();
    if (auto r = expect_more(what); !r) return r;
    if (peek() == close) return std::unexpected(error(DecodeErrorKind::trailing_comma, "trailing comma"));
    return {};
}

// Checks one value's syntax without building anything and without recursion, so it uses no Budget.
// Example: for {"a":[1,2]}, '{' is pushed and a key read, then '[' is pushed. 1, a comma and 2
// follow, then ']' pops and '}' pops, and with the stack empty it returns.
Result<void> Scanner::skip_value() {
    // One byte per open container: '[' or '{'.
    std::string open;
    enum class State { value, key, after };
    State state = State::value;
    for (;;) {
        switch (state) {
            case State::value: {
                if (auto r = expect_more("a value"); !r) return r;
                char c = peek();
                if (c == '{' || c == '[') {
                    bump();
                    char close = c == '{' ? '}' : ']';
                    if (auto r = expect_more(c == '{' ? "an object" : "a list"); !r) return r;
                    // An empty container closes at once and is never pushed, so the stack only
                    // holds containers still waiting for elements.
                    if (peek() == close) {
                        bump();
                        state = State::after;
                    } else {
                        open.push_back(c);
                        // A new object expects a key first; a new array expects a value.
                        state = c == '{' ? State::key : State::value;
                    }
                } else if (c == '"') {
                    if (auto r = read_string(nullptr); !r) return r;
                    state = State::after;
                } else if (c == '-' || is_digit(c)) {
                    if (auto r = read_number(false); !r) return std::unexpected(r.error());
                    state = State::after;
                } else if (c == 't' || c == 'f' || c == 'n') {
                    if (auto r = read_literal(c == 't' ? "true" : c == 'f' ? "false" : "null"); !r) return r;
                    state = State::after;
                } else {
                    return std::unexpected(error(DecodeErrorKind::syntax, "expected value"));
                }
                break;
            }
            case State::key: {
                if (auto r = expect_more("an object"); !r) return r;
                if (peek() != '"')
                    return std::unexpected(error(DecodeErrorKind::syntax, "key must be a string"));
                if (auto r = read_string(nullptr); !r) return r;
                if (auto r = expect_char(':', "an object"); !r) return r;
                state = State::value;
                break;
            }
            case State::after: {
                // An empty stack after a complete value means the outermost value is done. pos_
                // stops just after it, and trailing text is left for the caller.
                if (open.empty()) return {};
                char top = open.back();
                bool closed = false;
                if (auto r =
                        comma_or_close(top == '{' ? '}' : ']', closed, top == '{' ? "an object" : "a list");
                    !r)
                    return r;
                if (closed)
                    open.pop_back();
                else
                    state = top == '{' ? State::key : State::value;
                break;
            }
        }
    }
}

// Fails once remaining is 1 or less, so it never drops to 0. Example: with remaining 3, two nested
// containers open and a third fails.
Result<void> enter(Scanner& s, Budget& budget) {
    if (budget.remaining <= 1)
        return std::unexpected(s.error(DecodeErrorKind::recursion_limit, "recursion limit exceeded"));
    --budget.remaining;
    return {};
}

// Builds the value at the current position, skipping whitespace before it. Each container takes
// one unit of budget on entry. Only the success paths call leave.
Result<JsonValue> Scanner::parse_value(Budget& budget) {
    if (auto r = expect_more("a value"); !r) return std::unexpected(r.error());
    char c = peek();
    if (c == '"') {
        std::string s;
        if (auto r = read_string(&s); !r) return std::unexpected(r.error());
        return JsonValue(std::move(s));
    }
    if (c == '-' || is_digit(c)) {
        auto n = read_number();
        if (!n) return std::unexpected(n.error());
        // Both integer kinds keep their exact 64-bit values. Every other kind is stored as a
        // double.
        switch (n->kind) {
            case JsonValue::Kind::unsigned_integer:
                return JsonValue::unsigned_integer(n->u);
            case JsonValue::Kind::negative_integer:
                return JsonValue::negative_integer(n->n);
            default:
                return JsonValue::floating(n->d);
        }
    }
    if (c == 't' || c == 'f') {
        if (auto r = read_literal(c == 't' ? "true" : "false"); !r) return std::unexpected(r.error());
        return JsonValue(c == 't');
    }
    if (c == 'n') {
        if (auto r = read_literal("null"); !r) return std::unexpected(r.error());
        return JsonValue();
    }
    if (c != '[' && c != '{') return std::unexpected(error(DecodeErrorKind::syntax, "expected value"));
    // The depth check comes before the bracket is consumed, so a recursion-limit error points at
    // the bracket itself.
    if (auto r = enter(*this, budget); !r) return std::unexpected(r.error());
    bump();
    const bool is_object = c == '{';
    const char close = is_object ? '}' : ']';
    const char* what = is_object ? "an object" : "a list";
    JsonValue result = is_object ? JsonValue::object() : JsonValue::array();
    if (auto r = expect_more(what); !r) return std::unexpected(r.error());
    // An empty container closes here and gives its budget back at once.
    if (peek() == close) {
        bump();
        leave(budget);
        return result;
    }
    // One key buffer is reused for every member; read_string clears it before each key is read.
    std::string key;
    for (;;) {
        if (is_object) {
            if (auto r = expect_more(what); !r) return std::unexpected(r.error());
            if (peek() != '"') return std::unexpected(error(DecodeErrorKind::syntax, "key must be a string"));
            if (auto r = read_string(&key); !r) return std::unexpected(r.error());
            if (auto r = expect_char(':', what); !r) return std::unexpected(r.error());
        }
        auto element = parse_value(budget);
        // A nested error is passed up as it is. No leave runs on this path, because the parse is
        // failing anyway.
        if (!element) return element;
        // insert_or_assign keeps the last of any duplicate keys: {"a":1,"a":2} gives a=2.
        if (is_object)
            result.as_object().insert_or_assign(std::move(key), std::move(*element));
        else
            result.as_array().push_back(std::move(*element));
        bool closed = false;
        if (auto r = comma_or_close(close, closed, what); !r) return std::unexpected(r.error());
        if (closed) break;
    }
    leave(budget);
    return result;
}

// Names the kind of value at pos_ for mismatch messages and does not skip whitespace first.
// Containers are named from their first byte alone. Scalars are read in full to check and classify
// them, then pos_ is restored. If a scalar is malformed, that error is returned and pos_ stays
// where the read stopped.
Result<std::string> Scanner::found_name() {
    if (at_end()) return "end of input";
    const char c = peek();
    if (c == '{') return "map";
    if (c == '[') return "sequence";
    const std::size_t keep = pos_;
    std::string name;
    if (c == '"') {
        if (auto r = read_string(nullptr); !r) return std::unexpected(r.error());
        name = "string";
    } else if (c == 't' || c == 'f' || c == 'n') {
        if (auto r = read_literal(c == 't' ? "true" : c == 'f' ? "false" : "null"); !r)
            return std::unexpected(r.error());
        name = c == 'n' ? "null" : "boolean";
    } else if (c == '-' || is_digit(c)) {
        auto n = read_number(false);
        if (!n) return std::unexpected(n.error());
        // Any integer kind counts as "integer". Integers too large for 64 bits come back as
        // floating, so they are named "floating point".
        name = n->kind == JsonValue::Kind::floating ? "floating point" : "integer";
    } else {
        return "unexpected character";
    }
    pos_ = keep;
    return name;
}

}  // namespace qelt::detail
