// Line-oriented parser of the Fluent subset: every entry fits on one line, so
// each line is parsed on its own and a line in error is dropped whole (the
// Fluent notion of junk), which keeps the rest of the resource usable.

#include "tresk-localize/fluent.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

#include <suite-base/utf8.hpp>

namespace tresk::fluent {

namespace {

// ASCII only: bytes of multi-byte UTF-8 never match, so identifiers and variable names are ASCII.
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// '-' and '_' may only follow the first character, which callers require to be a letter.
bool is_id_char(char c) {
    return is_alpha(c) || is_digit(c) || c == '-' || c == '_';
}

// How many placeables may enclose one another; far more than any message needs.
constexpr std::size_t max_nesting = 32;

// Raised inside the parse of one line; turned into a SyntaxError by the caller.
struct LineError {
    // offset is a 0-based byte index within the line; parse adds 1 to make the column.
    SyntaxErrorKind kind;
    std::size_t offset;
    std::string detail;
};

// The parse of one message line. Methods return false after recording the
// first error; the line is then abandoned.
class LineParser {
  public:
    explicit LineParser(std::string_view line) : s_(line) {}

    // Called only for lines that start with a letter, hence identifier() unchecked. "hola = Hola"
    // gives id "hola" and value "Hola"; "hola =" fails ExpectedValue with "hola"; "a b = c" stops
    // at b with ExpectedToken "=" at offset 2.
    std::optional<Message> message() {
        Message msg;
        msg.id = identifier();
        skip_blanks();
        if (!expect('=')) return std::nullopt;
        skip_blanks();
        if (at_end()) return fail(SyntaxErrorKind::ExpectedValue, msg.id);
        if (!pattern(msg.value)) return std::nullopt;
        return msg;
    }

    // Every path that makes message() return null goes through fail, so the error is set whenever
    // no message came back.
    [[nodiscard]] const std::optional<LineError>& error() const { return error_; }

  private:
    bool at_end() const { return i_ >= s_.size(); }
    // Reads '\0' past the end, so lookahead such as peek(1) needs no bounds checks.
    char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
    void skip_blanks() {
        while (peek() == ' ')
            ++i_;
    }

    // Only the first error is kept, at the current byte index; returning nullopt_t lets callers
    // write return fail(...) for any optional result.
    std::nullopt_t fail(SyntaxErrorKind kind, std::string detail = {}) {
        if (!error_) error_ = LineError{kind, i_, std::move(detail)};
        return std::nullopt;
    }

    bool expect(char c) {
        if (peek() == c) {
            ++i_;
            return true;
        }
        fail(SyntaxErrorKind::ExpectedToken, std::string(1, c));
        return false;
    }

    // Caller has checked that an identifier starts here.
    std::string identifier() {
        const std::size_t start = i_;
        while (is_id_char(peek()))
            ++i_;
        return std::string(s_.substr(start, i_ - start));
    }

    // Bytes gather into a text run flushed before each placeable; two adjacent placeables give two
    // expressions with no text between. Leading blanks were skipped by message(), and only the
    // last run loses trailing blanks: "Hola {$n}  " gives "Hola " and $n.
    bool pattern(Pattern& out) {
        std::string text;
        while (!at_end()) {
            const char c = peek();
            if (c == '}') {
                fail(SyntaxErrorKind::UnbalancedClosingBrace);
                return false;
            }
            if (c != '{') {
                text += c;
                ++i_;
                continue;
            }
            if (!text.empty()) out.elements.emplace_back(std::move(text));
            text.clear();
            auto expr = placeable();
            if (!expr) return false;
            out.elements.emplace_back(std::move(*expr));
        }
        // Trailing blanks are not part of the value.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (!text.empty()) out.elements.emplace_back(std::move(text));
        return true;
    }

    // At "{". Nested placeables ("{ { $x } }") resolve to their inner
    // expression. The braces are counted rather than recursed into, so the
    // stack does not grow with the input; past `max_nesting` the line is in error.
    std::optional<Expression> placeable() {
        // "{ { $x } }" counts depth 2, reads $x, then expects two "}" with blanks allowed before
        // each. The 33rd "{" fails TooDeep with detail "32" before being consumed, so the column
        // points at it; "->" where a "}" is due is reported as a selector.
        std::size_t depth = 0;
        while (peek() == '{') {
            if (++depth > max_nesting) return fail(SyntaxErrorKind::TooDeep, std::to_string(max_nesting));
            ++i_;
            skip_blanks();
        }
        std::optional<Expression> expr = inline_expression();
        if (!expr) return std::nullopt;
        for (; depth > 0; --depth) {
            skip_blanks();
            if (peek() == '-' && peek(1) == '>') return fail(SyntaxErrorKind::Unsupported, "los selectores");
            if (!expect('}')) return std::nullopt;
        }
        return expr;
    }

    // Dispatch on the first character: '"' string, a digit or '-' then digit number, '-' then
    // letter term, '$' variable, a letter message reference; anything else, "{}" included, is
    // ExpectedExpression.
    std::optional<Expression> inline_expression() {
        const char c = peek();
        if (c == '"') return string_literal();
        if (is_digit(c) || (c == '-' && is_digit(peek(1)))) return number_literal();
        if (c == '-' && is_alpha(peek(1))) return fail(SyntaxErrorKind::Unsupported, "los términos");
        if (c == '$') {
            ++i_;
            // Variable names must start with a letter: "$1" fails with ExpectedToken.
            if (!is_alpha(peek())) return fail(SyntaxErrorKind::ExpectedToken, "identificador");
            std::string name = identifier();
            // The "(" must follow the name directly; "{ $f ( }" instead reads $f as a variable and
            // fails at expect('}').
            if (peek() == '(') return fail(SyntaxErrorKind::Unsupported, "las funciones");
            return Expression{Expression::Kind::Variable, std::move(name)};
        }
        if (is_alpha(c)) {
            std::string id = identifier();
            if (peek() == '(') return fail(SyntaxErrorKind::Unsupported, "las funciones");
            if (peek() == '.') return fail(SyntaxErrorKind::Unsupported, "los atributos");
            return Expression{Expression::Kind::Message, std::move(id)};
        }
        return fail(SyntaxErrorKind::ExpectedExpression);
    }

    // Optional '-', digits, then an optional fraction needing at least one digit: "3.25" parses,
    // "3." fails ExpectedToken "dígito". The text is kept as written, so "-007" stays "-007".
    std::optional<Expression> number_literal() {
        const std::size_t start = i_;
        if (peek() == '-') ++i_;
        while (is_digit(peek()))
            ++i_;
        if (peek() == '.') {
            ++i_;
            if (!is_digit(peek())) return fail(SyntaxErrorKind::ExpectedToken, "dígito");
            while (is_digit(peek()))
                ++i_;
        }
        return Expression{Expression::Kind::Number, std::string(s_.substr(start, i_ - start))};
    }

    std::optional<Expression> string_literal() {
        const std::size_t open = i_;
        ++i_;
        std::string value;
        while (true) {
            if (at_end()) {
                // Rewinding to the opening quote puts the error column on it rather than at the
                // end of the line.
                i_ = open;
                return fail(SyntaxErrorKind::UnterminatedString);
            }
            const char c = peek();
            if (c == '"') break;
            if (c != '\\') {
                value += c;
                ++i_;
                continue;
            }
            const std::size_t escape = i_;
            const char kind = peek(1);
            if (kind == '\\' || kind == '"') {
                value += kind;
                i_ += 2;
                continue;
            }
            // Any other escape letter, such as \n, has no digits and ends up invalid.
            const std::size_t digits = kind == 'u' ? 4 : kind == 'U' ? 6 : 0;
            std::size_t n = 0;
            char32_t cp = 0;
            while (digits && n < digits && is_hex(peek(2 + n))) {
                const char h = peek(2 + n);
                // (h | 0x20) lower-cases an ASCII letter, so 'A'-'F' and 'a'-'f' both map to
                // 10-15: digits 00E9 give 233.
                cp = cp * 16 + static_cast<char32_t>(is_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                ++n;
            }
            const std::size_t length = 2 + n;
            if (digits == 0 || n != digits || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
                const std::string seq(s_.substr(escape, std::min(length, s_.size() - escape)));
                return fail(SyntaxErrorKind::InvalidEscape, seq);
            }
            suite::append_utf8(value, cp);
            i_ += length;
        }
        ++i_;
        return Expression{Expression::Kind::String, std::move(value)};
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::optional<LineError> error_;
};

// Only spaces count, and an empty line is blank; a line of tabs is not.
bool is_blank_line(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// A comment is "#", "##" or "###", then a blank and any text, or nothing.
bool is_valid_comment(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#')
        ++hashes;
    if (hashes > 3) return false;
    return hashes == line.size() || line[hashes] == ' ';
}

}  // namespace

std::string to_string(const SyntaxError& error) {
    std::string what;
    switch (error.kind) {
        case SyntaxErrorKind::ExpectedEntry:
            what = "se esperaba un comentario o un mensaje";
            break;
        case SyntaxErrorKind::ExpectedToken:
            what = fmt::format("se esperaba «{}»", error.detail);
            break;
        case SyntaxErrorKind::ExpectedValue:
            what = fmt::format("el mensaje «{}» no tiene valor", error.detail);
            break;
        case SyntaxErrorKind::ExpectedExpression:
            what = "se esperaba una expresión dentro de «{ }»";
            break;
        case SyntaxErrorKind::UnbalancedClosingBrace:
            what = "«}» sin «{» que lo abra";
            break;
        case SyntaxErrorKind::UnterminatedString:
            what = "texto entre comillas sin cerrar";
            break;
        case SyntaxErrorKind::InvalidEscape:
            what = fmt::format("secuencia de escape inválida «{}»", error.detail);
            break;
        case SyntaxErrorKind::Unsupported:
            what = fmt::format("{} no están soportados", error.detail);
            break;
        case SyntaxErrorKind::TooDeep:
            what = fmt::format("más de {} «{{» anidados", error.detail);
            break;
    }
    return fmt::format("línea {}, columna {}: {}", error.line, error.column, what);
}

std::string to_debug(const std::vector<SyntaxError>& errors) {
    std::string out = "[";
    for (const SyntaxError& e : errors) {
        if (out.size() > 1) out += ", ";
        out += fmt::format("SyntaxError {{ line: {}, column: {}, message: \"{}\" }}", e.line, e.column,
                           to_string(e));
    }
    return out + "]";
}

// Lines split on '\n' lose a trailing '\r', so CRLF input parses the same. The line_number == 0
// clause makes empty input one blank line; a final newline ends the loop without an extra line.
ParseResult parse(std::string_view source) {
    ParseResult result;
    // A byte order mark left by an editor is not part of the text.
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);

    // What the last line that was not blank started: indented lines belong to
    // it, and blank lines do not end it.
    enum class Entry { none, message, junk } previous = Entry::none;
    std::size_t line_number = 0;
    while (!source.empty() || line_number == 0) {
        ++line_number;
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        // previous becomes junk for every line; only blank lines (which restore it), comments and
        // parsed messages set something else.
        const Entry entry = previous;
        previous = Entry::junk;
        auto report = [&](SyntaxErrorKind kind, std::size_t offset, std::string detail = {}) {
            result.errors.push_back(SyntaxError{kind, line_number, offset + 1, std::move(detail)});
        };

        if (is_blank_line(line)) {
            previous = entry;
            continue;
        }
        const char first = line.front();
        if (first == ' ') {
            // An indented line continues the entry above it: for a message a
            // form we do not support, for a line in error more of the same.
            const std::size_t text = line.find_first_not_of(' ');
            // The message parsed above is removed because its value goes on in a form outside the
            // subset; previous stays junk, so further indented lines are dropped without another
            // report.
            if (entry == Entry::message) {
                const char lead = line[text];
                report(SyntaxErrorKind::Unsupported, text,
                       lead == '.'                  ? "los atributos"
                       : lead == '[' || lead == '*' ? "los selectores"
                                                    : "los valores de varias líneas");
                result.resource.messages.pop_back();
            } else if (entry == Entry::none) {
                report(SyntaxErrorKind::ExpectedEntry, 0);
            }
            continue;
        }
        if (first == '#') {
            previous = Entry::none;
            if (!is_valid_comment(line)) {
                // A missing blank after the hashes is reported as an expected " ": "#x" gives
                // column 2. The line then counts as junk, so indented lines after it are dropped
                // silently.
                report(SyntaxErrorKind::ExpectedToken, line.find_first_not_of('#'), " ");
                previous = Entry::junk;
            }
            continue;
        }
        if (first == '-') {
            report(SyntaxErrorKind::Unsupported, 0, "los términos");
            continue;
        }
        // Digits, tabs, '=' and non-ASCII bytes cannot start an entry.
        if (!is_alpha(first)) {
            report(SyntaxErrorKind::ExpectedEntry, 0);
            continue;
        }
        LineParser parser(line);
        std::optional<Message> message = parser.message();
        if (!message) {
            const LineError& e = *parser.error();
            report(e.kind, e.offset, e.detail);
            continue;
        }
        result.resource.messages.push_back(std::move(*message));
        previous = Entry::message;
    }
    return result;
}

}  // namespace tresk::fluent
