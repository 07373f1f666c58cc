/*
 * Parses JSON text on demand: callers peek at the type of the next value, then pull it with a
 * read, begin/next or skip call, and no tree of values is built. Every step advances the shared
 * cursor pos_ over text_ and returns a JsonResult that carries a JsonError on failure. Containers
 * are walked with begin_object or begin_array followed by repeated next_key or next_element calls;
 * these use first_ to tell whether a comma is due and record token_ so later errors can point
 * there. Strings without escapes come back as views into the input, and escaped ones are decoded
 * into scratch_. Byte offsets are turned into a line and column only when an error is built.
 */
#include <florvane-core/json_reader.hpp>

#include <array>
#include <charconv>
#include <cmath>

#include <florvane-core/json_writer.hpp>
#include <suite-base/utf8.hpp>

namespace florvane {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Builds the text used in type and value errors. Integers are shown verbatim. Other numbers are
// reparsed and rewritten through append_json_number, so the message shows the normalized value.
// The raw text is used instead when parsing fails or the value is not finite; for example, 1e400
// overflows a double and is shown as written.
std::string describe_number(const JsonNumber& number) {
    if (number.integral) return "integer `" + std::string(number.text) + "`";
    double value = 0;
    const auto [end, ec] =
        std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
    std::string text = "floating point `";
    if (ec == std::errc() && std::isfinite(value))
        append_json_number(text, value);
    else
        text.append(number.text);
    return text + "`";
}

std::string to_string(const JsonError& error) {
    return error.message + " at line " + std::to_string(error.line) + " column " +
           std::to_string(error.column);
}

// Converts a byte offset into a 1-based line and column by scanning text_ from the start, so its
// cost grows with the offset. Offsets past the end are clamped to the text size.
JsonError JsonReader::error_at(std::size_t offset, JsonErrorKind kind, std::string message) const {
    JsonError error{kind, std::move(message), 1, 1};
    const std::size_t end = std::min(offset, text_.size());
    for (std::size_t i = 0; i < end; ++i) {
        // Columns count code points, not bytes. UTF-8 continuation bytes (10xxxxxx) do not advance
        // the column, so a two-byte character such as é moves it once.
        const auto c = static_cast<unsigned char>(text_[i]);
        if (c == '\n') {
            ++error.line;
            error.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++error.column;
        }
    }
    return error;
}

// Only the four JSON whitespace bytes are skipped; any other byte, including non-ASCII spaces,
// stops the scan.
void JsonReader::skip_whitespace() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
    }
}

// Classifies the next value from its first non-space byte without consuming it. The cursor is left
// on that byte so the read calls can test text_[pos_]. Only one byte is checked, so a malformed
// word such as nul is caught later by expect_word. Reaching EOF here is an error because a value
// is required.
JsonResult<JsonType> JsonReader::peek() {
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a value"));
    switch (text_[pos_]) {
        case 'n':
            return JsonType::null;
        case 't':
        case 'f':
            return JsonType::boolean;
        case '"':
            return JsonType::string;
        case '[':
            return JsonType::array;
        case '{':
            return JsonType::object;
        default:
            if (text_[pos_] == '-' || is_digit(text_[pos_])) return JsonType::number;
            return std::unexpected(syntax(pos_, "expected value"));
    }
}

// Matches word byte by byte at the cursor and leaves pos_ at the first mismatch, so the error
// points at it. A truncated word such as tru at the end of input gives the EOF error instead.
JsonResult<void> JsonReader::expect_word(std::string_view word) {
    for (const char c : word) {
        if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a value"));
        if (text_[pos_] != c) return std::unexpected(syntax(pos_, "expected ident"));
        ++pos_;
    }
    return {};
}

JsonResult<void> JsonReader::read_null() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::null) return std::unexpected(syntax(pos_, "expected null"));
    return expect_word("null");
}

JsonResult<bool> JsonReader::read_bool() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::boolean) return std::unexpected(syntax(pos_, "expected a boolean"));
    // peek has already guaranteed the first byte is t or f, so that byte alone picks the word to
    // match.
    const bool value = text_[pos_] == 't';
    if (auto word = expect_word(value ? "true" : "false"); !word) return std::unexpected(word.error());
    return value;
}

JsonResult<JsonNumber> JsonReader::read_number() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::number) return std::unexpected(syntax(pos_, "expected a number"));
    return scan_number();
}

// Scans the JSON number grammar from the cursor and returns the raw text without converting it.
// The grammar is an optional minus, then a single zero or a run of digits, then an optional
// fraction and an optional exponent. integral stays true only when there is neither a fraction nor
// an exponent, so 1e2 counts as non-integral. The caller must already have checked that the cursor
// is on a minus or a digit.
JsonResult<JsonNumber> JsonReader::scan_number() {
    const std::size_t start = pos_;
    JsonNumber number;
    number.integral = true;
    auto digits = [&] {
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            ++pos_;
    };
    auto need_digit = [&]() -> JsonResult<void> {
        if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a value"));
        if (!is_digit(text_[pos_])) return std::unexpected(syntax(pos_, "invalid number"));
        return {};
    };
    if (text_[pos_] == '-') {
        number.negative = true;
        ++pos_;
    }
    // A lone minus, or a minus followed by a non-digit, fails here.
    if (auto d = need_digit(); !d) return std::unexpected(d.error());
    // A leading zero may not be followed by another digit: 0 and 0.5 pass, while 012 fails at the
    // 1.
    if (text_[pos_] == '0') {
        ++pos_;
        if (pos_ < text_.size() && is_digit(text_[pos_]))
            return std::unexpected(syntax(pos_, "invalid number"));
    } else {
        digits();
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        number.integral = false;
        if (auto d = need_digit(); !d) return std::unexpected(d.error());
        digits();
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        number.integral = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        // At least one exponent digit is required, so 1e and 1e+ are both rejected.
        if (auto d = need_digit(); !d) return std::unexpected(d.error());
        digits();
    }
    number.text = text_.substr(start, pos_ - start);
    return number;
}

JsonResult<std::string_view> JsonReader::read_string() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::string) return std::unexpected(syntax(pos_, "expected a string"));
    return scan_string();
}

// At the opening quote. Without escapes the result views the text itself;
// otherwise it is decoded into the scratch buffer.
JsonResult<std::string_view> JsonReader::scan_string() {
    ++pos_;
    const std::size_t start = pos_;
    bool escaped = false;
    std::size_t copied = start;  // bytes before this are in scratch_ when escaped
    while (true) {
        if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a string"));
        const auto c = static_cast<unsigned char>(text_[pos_]);
        // At the closing quote, an escaped string gets its last raw run appended. For "ab\ncd",
        // scratch_ ends up holding ab, a newline, then cd. A view into scratch_ stays valid only
        // until the next escaped string is scanned, because that scan clears scratch_.
        if (c == '"') {
            std::string_view result;
            if (escaped) {
                scratch_.append(text_.substr(copied, pos_ - copied));
                result = scratch_;
            } else {
                result = text_.substr(start, pos_ - start);
            }
            ++pos_;
            return result;
        }
        // Raw bytes below 0x20, including tab and newline, must be escaped inside a string.
        if (c < 0x20)
            return std::unexpected(
                syntax(pos_, "control character (\\u0000-\\u001F) found while parsing a string"));
        // A non-ASCII byte must begin a well-formed UTF-8 sequence. The whole sequence is skipped
        // at once, so its continuation bytes are never tested on their own.
        if (c >= 0x80) {
            const std::size_t len = suite::utf8_sequence_length(text_.substr(pos_));
            if (len == 0) return std::unexpected(syntax(pos_, "invalid unicode code point"));
            pos_ += len;
            continue;
        }
        if (c != '\\') {
            ++pos_;
            continue;
        }
        // scratch_ is cleared only at a string's first escape, so the decoded pieces of that
        // string accumulate across all of its escapes.
        if (!escaped) {
            scratch_.clear();
            escaped = true;
        }
        scratch_.append(text_.substr(copied, pos_ - copied));
        if (auto e = scan_escape(); !e) return std::unexpected(e.error());
        // scan_escape has moved pos_ past the escape, so raw copying resumes from there.
        copied = pos_;
    }
}

// At a backslash: appends the escaped character to the scratch buffer.
JsonResult<void> JsonReader::scan_escape() {
    // Steps over the backslash. pos_ also moves past the escape letter before the switch, which is
    // why the invalid escape error uses pos_ - 1 to point at the letter.
    ++pos_;
    if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a string"));
    const char c = text_[pos_++];
    switch (c) {
        case '"':
            scratch_.push_back('"');
            return {};
        case '\\':
            scratch_.push_back('\\');
            return {};
        case '/':
            scratch_.push_back('/');
            return {};
        case 'b':
            scratch_.push_back('\b');
            return {};
        case 'f':
            scratch_.push_back('\f');
            return {};
        case 'n':
            scratch_.push_back('\n');
            return {};
        case 'r':
            scratch_.push_back('\r');
            return {};
        case 't':
            scratch_.push_back('\t');
            return {};
        case 'u':
            break;
        default:
            return std::unexpected(syntax(pos_ - 1, "invalid escape"));
    }
    // Reads exactly four hex digits into one code unit, failing on EOF or on any non-hex byte.
    auto hex4 = [&]() -> JsonResult<std::uint32_t> {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a string"));
            const int h = suite::hex_digit_value(text_[pos_]);
            if (h < 0) return std::unexpected(syntax(pos_, "invalid escape"));
            value = value * 16 + static_cast<std::uint32_t>(h);
            ++pos_;
        }
        return value;
    };
    const std::size_t escape_start = pos_ - 2;
    auto first = hex4();
    if (!first) return std::unexpected(first.error());
    std::uint32_t cp = *first;
    // A low surrogate is accepted only as the second half of a pair.
    if (cp >= 0xDC00 && cp <= 0xDFFF)
        return std::unexpected(syntax(escape_start, "lone trailing surrogate in hex escape"));
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (text_.substr(pos_, 2) != "\\u")
            return std::unexpected(syntax(escape_start, "lone leading surrogate in hex escape"));
        pos_ += 2;
        auto second = hex4();
        if (!second) return std::unexpected(second.error());
        if (*second < 0xDC00 || *second > 0xDFFF)
            return std::unexpected(syntax(escape_start, "lone leading surrogate in hex escape"));
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
    }
    suite::append_utf8(scratch_, cp);
    return {};
}

// Consumes the brace and sets first_, so the next next_key accepts a key or } without needing a
// comma. first_ is a single flag for the whole reader, so opening a nested container overwrites
// it.
JsonResult<void> JsonReader::begin_object() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::object) return std::unexpected(syntax(pos_, "expected `{`"));
    ++pos_;
    first_ = true;
    return {};
}

// Returns the next key and leaves the cursor just after its colon, so the caller reads the value
// next; returns nullopt after consuming the closing brace. token_ is set to the start of the token
// examined, after any comma, so later length or trailing errors can point there. A comma is
// required between members and forbidden before }, so {"a":1,} fails with a trailing comma error.
JsonResult<std::optional<std::string_view>> JsonReader::next_key() {
    skip_whitespace();
    token_ = pos_;
    if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing an object"));
    if (text_[pos_] == '}') {
        ++pos_;
        first_ = false;
        return std::nullopt;
    }
    if (!first_) {
        if (text_[pos_] != ',') return std::unexpected(syntax(pos_, "expected `,` or `}`"));
        ++pos_;
        skip_whitespace();
        token_ = pos_;
        if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing an object"));
        if (text_[pos_] == '}') return std::unexpected(syntax(pos_, "trailing comma"));
    }
    first_ = false;
    // Keys are scanned directly. An escaped key therefore views scratch_ and is overwritten by the
    // next escaped string, including the member's own value.
    if (text_[pos_] != '"') return std::unexpected(syntax(pos_, "key must be a string"));
    auto key = scan_string();
    if (!key) return std::unexpected(key.error());
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing an object"));
    if (text_[pos_] != ':') return std::unexpected(syntax(pos_, "expected `:`"));
    ++pos_;
    return std::optional<std::string_view>(*key);
}

JsonResult<void> JsonReader::begin_array() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != JsonType::array) return std::unexpected(syntax(pos_, "expected `[`"));
    ++pos_;
    first_ = true;
    return {};
}

// Returns true when another element follows, leaving the cursor on it, or false after consuming ].
// Comma and trailing-comma handling match next_key, and token_ is updated the same way.
JsonResult<bool> JsonReader::next_element() {
    skip_whitespace();
    token_ = pos_;
    if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a list"));
    if (text_[pos_] == ']') {
        ++pos_;
        first_ = false;
        return false;
    }
    if (!first_) {
        if (text_[pos_] != ',') return std::unexpected(syntax(pos_, "expected `,` or `]`"));
        ++pos_;
        skip_whitespace();
        token_ = pos_;
        if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing a list"));
        if (text_[pos_] == ']') return std::unexpected(syntax(pos_, "trailing comma"));
    }
    first_ = false;
    return true;
}

// Checks for } without treating its absence as an error. When another byte follows, it returns
// false and consumes nothing. Unlike next_key, it ignores first_ and commas.
JsonResult<bool> JsonReader::close_object() {
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(syntax(pos_, "EOF while parsing an object"));
    if (text_[pos_] != '}') return false;
    ++pos_;
    return true;
}

// Consumes one complete value of any shape using an explicit stack instead of recursion. Nesting
// is therefore bounded by kMaxDepth, and deeper input gives a recursion_limit error.
JsonResult<void> JsonReader::skip_value() {
    // Open containers, innermost last: true for an object, false for an array.
    std::array<bool, kMaxDepth> open{};
    std::size_t depth = 0;
    while (true) {
        // At a value.
        auto type = peek();
        if (!type) return std::unexpected(type.error());
        bool value_done = true;
        switch (*type) {
            case JsonType::null:
                if (auto w = expect_word("null"); !w) return std::unexpected(w.error());
                break;
            case JsonType::boolean:
                if (auto w = expect_word(text_[pos_] == 't' ? "true" : "false"); !w)
                    return std::unexpected(w.error());
                break;
            case JsonType::number:
                if (auto n = scan_number(); !n) return std::unexpected(n.error());
                break;
            case JsonType::string:
                if (auto s = scan_string(); !s) return std::unexpected(s.error());
                break;
            case JsonType::array:
            case JsonType::object: {
                // depth counts the containers still open. The check runs before pushing, so at
                // most kMaxDepth can be open at once.
                if (depth == kMaxDepth)
                    return std::unexpected(
                        error_at(pos_, JsonErrorKind::recursion_limit, "recursion limit exceeded"));
                const bool is_object = *type == JsonType::object;
                ++pos_;
                open[depth++] = is_object;
                first_ = true;
                // Opening a container also reads its first key or end marker. An empty container
                // is popped at once and then counts as a finished value.
                if (is_object) {
                    auto key = next_key();
                    if (!key) return std::unexpected(key.error());
                    if (*key) {
                        // The container has a member, so the loop goes back to read that member's
                        // value before anything closes.
                        value_done = false;
                    } else {
                        --depth;
                    }
                } else {
                    auto more = next_element();
                    if (!more) return std::unexpected(more.error());
                    if (*more) {
                        value_done = false;
                    } else {
                        --depth;
                    }
                }
                break;
            }
        }
        if (!value_done) continue;
        // After a value: close every container that ends here.
        while (depth > 0) {
            // The enclosing container has already had a member, so its next token must be a comma
            // or its closer; for example, [[1],2] needs the comma after the inner ].
            first_ = false;
            if (open[depth - 1]) {
                auto key = next_key();
                if (!key) return std::unexpected(key.error());
                // Another member follows, so closing stops and the loop goes back to read its
                // value.
                if (*key) break;
            } else {
                auto more = next_element();
                if (!more) return std::unexpected(more.error());
                if (*more) break;
            }
            --depth;
        }
        // Every container opened by this call has closed, so the value is complete.
        if (depth == 0) return {};
    }
}

// Called after the top-level value; only whitespace may remain.
JsonResult<void> JsonReader::finish() {
    skip_whitespace();
    if (pos_ < text_.size())
        return std::unexpected(error_at(pos_, JsonErrorKind::trailing_characters, "trailing characters"));
    return {};
}

// Names the next value for invalid-type messages, such as boolean `true` or a string written out
// with append_json_string. Scalars are consumed. Arrays and objects are only peeked at and left
// unread.
JsonResult<std::string> JsonReader::describe_value() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    switch (*type) {
        case JsonType::null: {
            if (auto n = read_null(); !n) return std::unexpected(n.error());
            return std::string("null");
        }
        case JsonType::boolean: {
            auto b = read_bool();
            if (!b) return std::unexpected(b.error());
            return std::string(*b ? "boolean `true`" : "boolean `false`");
        }
        case JsonType::number: {
            // peek has left the cursor on the number, so scan_number is called directly.
            auto n = scan_number();
            if (!n) return std::unexpected(n.error());
            return describe_number(*n);
        }
        case JsonType::string: {
            auto s = scan_string();
            if (!s) return std::unexpected(s.error());
            std::string text = "string ";
            append_json_string(text, *s);
            return text;
        }
        case JsonType::array:
            return std::string("sequence");
        case JsonType::object:
            return std::string("map");
    }
    return std::string();
}

}  // namespace florvane
