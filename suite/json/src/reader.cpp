/*
 * Scans JSON text by byte position. peek classifies the next value by its first byte without
 * consuming it, and the read_ and scan_ methods consume one value; the scan_ ones assume peek has
 * already checked the kind. A container is walked by begin_object or begin_array, then by calling
 * next_key or next_element until it gives false. One first_ flag is set on opening and cleared
 * after each token, and it decides whether a comma must come first. Closing any container also
 * clears it, which lets the flag serve all nesting levels. token_ keeps where the last separator
 * stopped, and error_at turns byte offsets into line and column.
 */
#include <suite-json/reader.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include <suite-base/utf8.hpp>
#include <suite-json/writer.hpp>

namespace suite::json {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Integers keep their text. A fraction or exponent is reparsed as a double and written in the
// writer's shortest form, so "1e2" is described as floating point `100.0`. Text beyond the double
// range, such as 1e400, is kept as written.
std::string describe_number(const Number& number) {
    if (number.integral) return "integer `" + std::string(number.text) + "`";
    double value = 0;
    const auto [end, ec] =
        std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
    std::string text = "floating point `";
    if (ec == std::errc() && std::isfinite(value))
        append_number(text, value);
    else
        text.append(number.text);
    return text + "`";
}

std::string to_string(const Error& error) {
    return error.message + " at line " + std::to_string(error.line) + " column " +
           std::to_string(error.column);
}

Error Reader::error_at(std::size_t offset, ErrorKind kind, std::string message) const {
    Error error{kind, std::move(message), 1, 1};
    const std::string_view before = text_.substr(0, std::min(offset, text_.size()));
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == '\n') {
            ++error.line;
            line_start = i + 1;
        }
    }
    const std::string_view line = before.substr(line_start);
    if (options_.columns == Columns::bytes) {
        error.column += line.size();
    } else {
        error.column += static_cast<std::uint64_t>(std::count_if(
            line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }
    return error;
}

Error Reader::end_of_input(const char* what) const {
    return error_at(pos_, ErrorKind::end_of_input, std::string("EOF while parsing ") + what);
}

// Only the four JSON white-space bytes are skipped; any other byte, control bytes included, stops
// here for the caller to judge.
void Reader::skip_whitespace() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
    }
}

// Leaves the reader at the first byte after white space. A 'n', 't' or 'f' is not checked further,
// so a misspelled word is reported later by expect_word.
Result<Type> Reader::peek() {
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(end_of_input("a value"));
    switch (text_[pos_]) {
        case 'n':
            return Type::null;
        case 't':
        case 'f':
            return Type::boolean;
        case '"':
            return Type::string;
        case '[':
            return Type::array;
        case '{':
            return Type::object;
        default:
            if (text_[pos_] == '-' || is_digit(text_[pos_])) return Type::number;
            return std::unexpected(syntax(pos_, "expected value"));
    }
}

// A mismatch is reported at the first differing byte, and text ending inside the word as end of
// input.
Result<void> Reader::expect_word(std::string_view word) {
    for (const char c : word) {
        if (pos_ >= text_.size()) return std::unexpected(end_of_input("a value"));
        if (text_[pos_] != c) return std::unexpected(syntax(pos_, "expected ident"));
        ++pos_;
    }
    return {};
}

Result<void> Reader::read_null() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::null) return std::unexpected(syntax(pos_, "expected null"));
    return expect_word("null");
}

Result<bool> Reader::read_bool() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::boolean) return std::unexpected(syntax(pos_, "expected a boolean"));
    const bool value = text_[pos_] == 't';
    if (auto word = expect_word(value ? "true" : "false"); !word) return std::unexpected(word.error());
    return value;
}

Result<Number> Reader::read_number() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::number) return std::unexpected(syntax(pos_, "expected a number"));
    return scan_number();
}

// Precondition: the reader is at '-' or a digit, as peek checks. The integer part is a lone 0 or
// starts with 1-9, and a fraction or exponent needs at least one digit and clears integral. The
// text views the input. "012" fails at the 1, and "1.e5" fails at the e.
Result<Number> Reader::scan_number() {
    const std::size_t start = pos_;
    Number number;
    number.integral = true;
    auto digits = [&] {
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            ++pos_;
    };
    auto need_digit = [&]() -> Result<void> {
        if (pos_ >= text_.size()) return std::unexpected(end_of_input("a value"));
        if (!is_digit(text_[pos_])) return std::unexpected(syntax(pos_, "invalid number"));
        return {};
    };
    if (text_[pos_] == '-') {
        number.negative = true;
        ++pos_;
    }
    if (auto d = need_digit(); !d) return std::unexpected(d.error());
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
        if (auto d = need_digit(); !d) return std::unexpected(d.error());
        digits();
    }
    number.text = text_.substr(start, pos_ - start);
    return number;
}

Result<std::string_view> Reader::read_string() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::string) return std::unexpected(syntax(pos_, "expected a string"));
    return scan_string();
}

// At the opening quote. Without escapes the result views the text itself;
// otherwise it is decoded into the scratch buffer.
Result<std::string_view> Reader::scan_string() {
    ++pos_;
    const std::size_t start = pos_;
    bool escaped = false;
    std::size_t copied = start;  // bytes before this are in scratch_ when escaped
    while (true) {
        // Plain ASCII is passed over in bulk; only a quote, backslash, control byte or non-ASCII
        // byte stops this loop.
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++pos_;
        }
        if (pos_ >= text_.size()) return std::unexpected(end_of_input("a string"));
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            std::string_view result;
            // A view into scratch_ lasts only until the next string with an escape clears it.
            if (escaped) {
                scratch_.append(text_.substr(copied, pos_ - copied));
                result = scratch_;
            } else {
                result = text_.substr(start, pos_ - start);
            }
            ++pos_;
            return result;
        }
        if (c < 0x20)
            return std::unexpected(
                bad_string(pos_, "control character (\\u0000-\\u001F) found while parsing a string"));
        // A non-ASCII byte must start a well-formed UTF-8 sequence, which is passed whole. Length
        // 0 means malformed, reported with the message set in the options.
        if (c >= 0x80) {
            const std::size_t len = suite::utf8_sequence_length(text_.substr(pos_));
            if (len == 0) return std::unexpected(bad_string(pos_, std::string(options_.invalid_utf8)));
            pos_ += len;
            continue;
        }
        // The first escape empties scratch_. Before each escape the plain run since copied is
        // moved in, so "a\nb" collects 'a', a line feed, then 'b' at the closing quote.
        if (!escaped) {
            scratch_.clear();
            escaped = true;
        }
        scratch_.append(text_.substr(copied, pos_ - copied));
        if (auto e = scan_escape(); !e) return std::unexpected(e.error());
        copied = pos_;
    }
}

// At a backslash: appends the escaped character to the scratch buffer.
Result<void> Reader::scan_escape() {
    // Parallel tables: the escape letter at index i stands for the byte at index i, so 'n' gives a
    // line feed and '/' itself.
    static constexpr std::string_view kEscaped = "\"\\/bfnrt";
    static constexpr std::string_view kPlain = "\"\\/\b\f\n\r\t";
    ++pos_;
    if (pos_ >= text_.size()) return std::unexpected(end_of_input("a string"));
    const char c = text_[pos_++];
    if (const std::size_t i = kEscaped.find(c); i != std::string_view::npos) {
        scratch_.push_back(kPlain[i]);
        return {};
    }
    if (c != 'u') return std::unexpected(bad_string(pos_ - 1, "invalid escape"));
    auto hex4 = [&]() -> Result<std::uint32_t> {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= text_.size()) return std::unexpected(end_of_input("a string"));
            const int h = suite::hex_digit_value(text_[pos_]);
            if (h < 0) return std::unexpected(bad_string(pos_, "invalid escape"));
            value = value * 16 + static_cast<std::uint32_t>(h);
            ++pos_;
        }
        return value;
    };
    // Points at the backslash, so surrogate errors name the start of the escape.
    const std::size_t escape_start = pos_ - 2;
    auto first = hex4();
    if (!first) return std::unexpected(first.error());
    std::uint32_t cp = *first;
    if (cp >= 0xDC00 && cp <= 0xDFFF)
        return std::unexpected(bad_string(escape_start, "lone trailing surrogate in hex escape"));
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (text_.substr(pos_, 2) != "\\u")
            return std::unexpected(bad_string(escape_start, "lone leading surrogate in hex escape"));
        pos_ += 2;
        auto second = hex4();
        if (!second) return std::unexpected(second.error());
        if (*second < 0xDC00 || *second > 0xDFFF)
            return std::unexpected(bad_string(escape_start, "lone leading surrogate in hex escape"));
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
    }
    suite::append_utf8(scratch_, cp);
    return {};
}

// Consumes the bracket and sets first_, so the first separator call needs no comma.
Result<void> Reader::begin(Type container, const char* expected) {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    if (*type != container) return std::unexpected(syntax(pos_, expected));
    ++pos_;
    first_ = true;
    return {};
}

Result<void> Reader::begin_object() {
    return begin(Type::object, "expected `{`");
}

// At the next token of an open container: the closing bracket gives false; any
// other token but the first must follow a comma, and true leaves the reader at it.
Result<bool> Reader::separator(char close, const char* what) {
    // token_ is set before and again after a comma, so later length or field errors point at the
    // bracket or at the token after the comma.
    skip_whitespace();
    token_ = pos_;
    if (pos_ >= text_.size()) return std::unexpected(end_of_input(what));
    if (text_[pos_] == close) {
        ++pos_;
        first_ = false;
        return false;
    }
    if (!first_) {
        if (text_[pos_] != ',')
            return std::unexpected(
                syntax(pos_, close == '}' ? "expected `,` or `}`" : "expected `,` or `]`"));
        ++pos_;
        skip_whitespace();
        token_ = pos_;
        if (pos_ >= text_.size()) return std::unexpected(end_of_input(what));
        // "[1,]" reports a trailing comma at the ].
        if (text_[pos_] == close)
            return std::unexpected(error_at(pos_, ErrorKind::trailing_comma, "trailing comma"));
    }
    // Clearing the flag after every element, and on every close, makes the next token at this
    // level require a comma even after a nested container.
    first_ = false;
    return true;
}

// Gives no name at the closing brace. Otherwise it gives the key, which may view scratch_, and
// leaves the reader before the colon.
Result<std::optional<std::string_view>> Reader::next_name() {
    auto more = separator('}', "an object");
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::nullopt;
    if (text_[pos_] != '"') return std::unexpected(syntax(pos_, "key must be a string"));
    auto key = scan_string();
    if (!key) return std::unexpected(key.error());
    return std::optional<std::string_view>(*key);
}

Result<void> Reader::read_colon() {
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(end_of_input("an object"));
    if (text_[pos_] != ':') return std::unexpected(syntax(pos_, "expected `:`"));
    ++pos_;
    return {};
}

Result<std::optional<std::string_view>> Reader::next_key() {
    auto key = next_name();
    if (!key || !*key) return key;
    if (auto colon = read_colon(); !colon) return std::unexpected(colon.error());
    return key;
}

Result<bool> Reader::next_member() {
    auto key = next_key();
    if (!key) return std::unexpected(key.error());
    return key->has_value();
}

Result<void> Reader::begin_array() {
    return begin(Type::array, "expected `[`");
}

Result<bool> Reader::next_element() {
    return separator(']', "a list");
}

Result<bool> Reader::close_object() {
    skip_whitespace();
    if (pos_ >= text_.size()) return std::unexpected(end_of_input("an object"));
    if (text_[pos_] != '}') return false;
    ++pos_;
    return true;
}

// Refuses once depth_ reaches max_depth: with max_depth 2, two calls succeed and the third fails.
Result<void> Reader::enter() {
    if (depth_ >= options_.max_depth)
        return std::unexpected(error_at(pos_, ErrorKind::recursion_limit, "recursion limit exceeded"));
    ++depth_;
    return {};
}

// Skips one value of any nesting without recursion, keeping open brackets in a string so deep
// input cannot exhaust the call stack. Scalars are only checked for syntax. In counted mode the
// brackets opened here add to depth_: with max_depth 2 and depth_ 1, skipping [[0]] fails at the
// second bracket. Otherwise nesting here has no limit.
Result<void> Reader::skip_value() {
    // Open containers, innermost last: '{' or '['.
    std::string open;
    const bool counted = options_.skipped == Skipped::counted;
    while (true) {
        // At a value.
        auto type = peek();
        if (!type) return std::unexpected(type.error());
        bool value_done = true;
        switch (*type) {
            case Type::null:
                if (auto w = expect_word("null"); !w) return std::unexpected(w.error());
                break;
            case Type::boolean:
                if (auto w = expect_word(text_[pos_] == 't' ? "true" : "false"); !w)
                    return std::unexpected(w.error());
                break;
            case Type::number:
                if (auto n = scan_number(); !n) return std::unexpected(n.error());
                break;
            case Type::string:
                if (auto s = scan_string(); !s) return std::unexpected(s.error());
                break;
            case Type::array:
            case Type::object: {
                if (counted && depth_ + open.size() >= options_.max_depth)
                    return std::unexpected(
                        error_at(pos_, ErrorKind::recursion_limit, "recursion limit exceeded"));
                const bool is_object = *type == Type::object;
                ++pos_;
                first_ = true;
                // Asking for the first entry at once settles empty containers: {} or [] gives
                // false and is a finished value that is never pushed.
                auto more = is_object ? next_member() : next_element();
                if (!more) return std::unexpected(more.error());
                if (*more) {
                    open.push_back(is_object ? '{' : '[');
                    value_done = false;
                }
                break;
            }
        }
        if (!value_done) continue;
        // After a value: close every container that ends here.
        while (!open.empty()) {
            first_ = false;
            // For an object, next_member also takes the next key and colon, so the outer loop
            // resumes at that member's value.
            auto more = open.back() == '{' ? next_member() : next_element();
            if (!more) return std::unexpected(more.error());
            if (*more) break;
            open.pop_back();
        }
        if (open.empty()) return {};
    }
}

Result<void> Reader::finish() {
    skip_whitespace();
    if (pos_ < text_.size())
        return std::unexpected(error_at(pos_, ErrorKind::trailing_characters, "trailing characters"));
    return {};
}

// Scalars are consumed, and a string is shown quoted and escaped as the writer writes it, e.g.
// string "ab". Arrays and objects are only named, not consumed.
Result<std::string> Reader::describe_value() {
    auto type = peek();
    if (!type) return std::unexpected(type.error());
    switch (*type) {
        case Type::null: {
            if (auto n = read_null(); !n) return std::unexpected(n.error());
            return std::string("null");
        }
        case Type::boolean: {
            auto b = read_bool();
            if (!b) return std::unexpected(b.error());
            return std::string(*b ? "boolean `true`" : "boolean `false`");
        }
        case Type::number: {
            auto n = scan_number();
            if (!n) return std::unexpected(n.error());
            return describe_number(*n);
        }
        case Type::string: {
            auto s = scan_string();
            if (!s) return std::unexpected(s.error());
            std::string text = "string ";
            append_string(text, *s);
            return text;
        }
        case Type::array:
            return std::string("sequence");
        case Type::object:
            return std::string("map");
    }
    return std::string();
}

}  // namespace suite::json
