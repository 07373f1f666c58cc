// TOML, and INI files with ";" comments: one line at a time, nothing carried
// between lines.

#include <vossmer-text-editor-core/lexers.hpp>

#include <suite-base/utf8.hpp>

#include "lexer_support.hpp"

namespace vossmer::editor::toml {
namespace {

using lexers::Escritor;
namespace hc = highlight_chars;

// Numbers and date-like values share one run of digits, letters, signs, dots and colons, so
// "6.02e+23" or "07:32:00" stays one Constant span.
bool is_date_char(char32_t c) {
    return hc::is_ascii_digit(c) || hc::is_ascii_letter(c) || c == '+' || c == '-' || c == '.' || c == ':';
}

bool is_bare_char(char32_t c) {
    return lexers::is_alnum(c) || c == '_' || c == '-';
}

// A value, from column `i` to the end of the line: strings, a trailing
// comment, numbers and dates, bare words and the brackets of arrays and
// inline tables.
void valor_toml(Escritor& line, std::size_t i) {
    // Only single-character brackets and commas are marked. "=" inside an inline table, and
    // spaces, fall to the last branch below.
    constexpr std::u32string_view kPunctuation = U"[]{},";
    while (i < line.n) {
        const char32_t c = line.linea[i];
        if (c == '"' || c == '\'') {
            i = line.emit(i, lexers::quoted_end(line.linea, i), SpanKind::String);
        } else if (c == '#') {
            line.emit(i, line.n, SpanKind::Comment);
            return;
        } else if (hc::is_ascii_digit(c)) {
            i = line.emit(i, line.run_while(i + 1, is_date_char), SpanKind::Constant);
        } else if (hc::is_alphabetic(c)) {
            const std::size_t end = line.run_while(i + 1, is_bare_char);
            const lexers::Linea word = line.linea.substr(i, end - i);
            i = line.emit(i, end,
                          word == U"true" || word == U"false" ? SpanKind::Constant : SpanKind::Identifier);
        } else if (kPunctuation.contains(c)) {
            i = line.emit(i, i + 1, SpanKind::Punctuation);
        } else {
            // Skipped characters get no span here and are left for the gap filling.
            ++i;
        }
    }
}

void lex_line(Escritor& line, Ini ini) {
    const std::size_t v = line.run_while(0, suite::is_white_space);
    if (v == line.n) return;
    const char32_t first = line.linea[v];
    // ";" starts a comment only in INI mode; in TOML it falls through to the key and value
    // handling below.
    if (first == '#' || (first == ';' && ini == Ini::yes)) {
        line.emit(v, line.n, SpanKind::Comment);
        return;
    }
    // The header span ends at the first "]". For "[[a]]" that is column 3, so the span covers
    // "[[a]", and the last "]" is marked by valor_toml as Punctuation.
    if (first == '[') {
        const std::size_t close = line.find(v + 1, U"]");
        const std::size_t end = close < line.n ? close + 1 : line.n;
        valor_toml(line, line.emit(v, end, SpanKind::Type));
        return;
    }
    // The search starts at column 0, so the key span includes any indentation. A line with no "="
    // is read as a bare value, for example a line inside a multi-line array.
    const std::size_t j = line.find(0, U"=");
    if (j == line.n) {
        valor_toml(line, 0);
        return;
    }
    line.emit(0, j, SpanKind::Function);
    valor_toml(line, line.emit(j, j + 1, SpanKind::Operator));
}

}  // namespace

std::vector<LineSpans> highlight(std::string_view text, Ini ini) {
    return lexers::lex_lines(text, [ini](Escritor& line) { lex_line(line, ini); });
}

}  // namespace vossmer::editor::toml
