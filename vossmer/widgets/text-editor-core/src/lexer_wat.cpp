// WebAssembly text: one line at a time, nothing carried between lines.

#include <vossmer-text-editor-core/lexers.hpp>

#include <algorithm>
#include <array>

#include <suite-base/utf8.hpp>

#include "lexer_support.hpp"

namespace vossmer::editor::wat {
namespace {

using lexers::Escritor;
namespace hc = highlight_chars;

// These lists are matched exactly and are case-sensitive, after narrowing to `char`.
constexpr std::array<std::string_view, 26> kKeywords = {
    "module", "func", "param",  "result", "local",    "global", "memory", "table",        "elem",
    "data",   "type", "import", "export", "start",    "block",  "loop",   "if",           "then",
    "else",   "end",  "br",     "br_if",  "br_table", "return", "call",   "call_indirect"};
constexpr std::array<std::string_view, 8> kTypes = {"i32",  "i64",     "f32",       "f64",
                                                    "v128", "funcref", "externref", "anyref"};

// Letters, digits and the symbols a WebAssembly name may hold.
bool is_idchar(char32_t c) {
    constexpr std::u32string_view kSymbols = U"!#$%&'*+-./:<=>?@\\^_`|~";
    return hc::is_ascii_letter(c) || hc::is_ascii_digit(c) || kSymbols.contains(c);
}

// Hex digits, dots and "x" keep "0x1F" and "1.5" as one run. Because "e" is a hex digit, "1e10"
// stays whole too.
bool is_number_char(char32_t c) {
    return lexers::is_hex_digit(c) || c == '.' || c == 'x';
}

SpanKind kind_of_word(lexers::Linea run) {
    // The lists are ASCII and short: a longer run is in none of them.
    constexpr std::size_t kLongest = 13;
    if (run.size() <= kLongest) {
        std::array<char, kLongest> bytes{};
        std::ranges::transform(run, bytes.begin(), [](char32_t c) { return static_cast<char>(c); });
        const std::string_view word(bytes.data(), run.size());
        if (std::ranges::find(kKeywords, word) != kKeywords.end()) return SpanKind::Keyword;
        if (std::ranges::find(kTypes, word) != kTypes.end()) return SpanKind::Type;
    }
    // A word not in either list that holds a dot, such as "i32.add", is taken as an instruction
    // and shown as Function.
    return run.contains(U'.') ? SpanKind::Function : SpanKind::Identifier;
}

// The span of the token at column `i`; returns the column after it.
std::size_t token(Escritor& line, std::size_t i) {
    const char32_t c = line.linea[i];
    // Whitespace gets an explicit Plain span, so every column of the line is covered by some span.
    if (suite::is_white_space(c))
        return line.emit(i, line.run_while(i, [](char32_t ch) { return suite::is_white_space(ch); }),
                         SpanKind::Plain);
    if (c == '"') return line.emit(i, lexers::quoted_end(line.linea, i), SpanKind::String);
    // The name runs while is_idchar holds, so "$f" and "$a.b" are one Identifier span.
    if (c == '$') return line.emit(i, line.run_while(i + 1, is_idchar), SpanKind::Identifier);
    if (c == '(' || c == ')') return line.emit(i, i + 1, SpanKind::Punctuation);
    // This check comes after the single-character checks, but ";" is none of them, so ";;" reaches
    // it. A lone ";" ends as Operator.
    if (line.starts_with(i, U";;")) return line.emit(i, line.n, SpanKind::Comment);
    // A minus sign counts as part of a number only when a digit follows. "-1" is Constant, while
    // "-x" gives a one-character Operator.
    if (hc::is_ascii_digit(c) || (c == '-' && i + 1 < line.n && hc::is_ascii_digit(line.linea[i + 1])))
        return line.emit(i, line.run_while(i + 1, is_number_char), SpanKind::Constant);
    if (hc::is_ascii_letter(c) || c == '_') {
        const std::size_t end = line.run_while(i + 1, is_idchar);
        return line.emit(i, end, kind_of_word(line.linea.substr(i, end - i)));
    }
    // Every other character becomes a one-column Operator. Because of this, token always returns a
    // column past `i` and the loop in highlight always advances.
    return line.emit(i, i + 1, SpanKind::Operator);
}

}  // namespace

// There is no state between lines, so each line is simply cut into tokens from column 0 to its
// end.
std::vector<LineSpans> highlight(std::string_view text) {
    return lexers::lex_lines(text, [](Escritor& line) {
        for (std::size_t i = 0; i < line.n;)
            i = token(line, i);
    });
}

}  // namespace vossmer::editor::wat
