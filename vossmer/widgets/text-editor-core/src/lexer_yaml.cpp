// YAML: one line at a time, nothing carried between lines.

#include <vossmer-text-editor-core/lexers.hpp>

#include <suite-base/utf8.hpp>

#include "lexer_support.hpp"

namespace vossmer::editor::yaml {
namespace {

using lexers::Escritor;
namespace hc = highlight_chars;

bool is_white(char32_t c) {
    return suite::is_white_space(c);
}

bool is_anchor_char(char32_t c) {
    return lexers::is_alnum(c) || c == '_' || c == '-';
}

// Letters and colons are allowed so that "1.0e3" or a "12:30:00" time stays one Constant run.
bool is_number_char(char32_t c) {
    return hc::is_ascii_digit(c) || hc::is_ascii_letter(c) || c == '-' || c == '.' || c == ':';
}

bool is_word_char(char32_t c) {
    return lexers::is_alnum(c) || c == '-' || c == '.' || c == '_';
}

// The match is case-sensitive: "True" or "YES" stays Plain.
bool is_constant_word(lexers::Linea word) {
    constexpr std::u32string_view kWords[] = {U"true", U"false", U"null", U"yes", U"no", U"on", U"off"};
    for (std::u32string_view w : kWords)
        if (word == w) return true;
    return false;
}

// "-" followed by a space or the end of the line: a list item's marker.
bool list_marker_at(const Escritor& line, std::size_t i) {
    // A "-" followed by another character, as in "-5" or "--x", is not a marker.
    return line.at(i, '-') && (i + 1 == line.n || line.linea[i + 1] == ' ');
}

// The column of the first ":" from `i` followed by a space, a tab or the end
// of the line (so "http://" holds none), or `n`.
std::size_t key_colon(const Escritor& line, std::size_t i) {
    for (std::size_t k = line.find(i, U":"); k < line.n; k = line.find(k + 1, U":"))
        if (k + 1 == line.n || line.linea[k + 1] == ' ' || line.linea[k + 1] == '\t') return k;
    return line.n;
}

void value(Escritor& line, std::size_t i) {
    while (i < line.n) {
        const char32_t c = line.linea[i];
        if (c == '"' || c == '\'') {
            i = line.emit(i, lexers::quoted_end(line.linea, i), SpanKind::String);
        } else if (c == '#' && (i == 0 || is_white(line.linea[i - 1]))) {
            line.emit(i, line.n, SpanKind::Comment);
            return;
        } else if (c == '&' || c == '*') {
            i = line.emit(i, line.run_while(i + 1, is_anchor_char), SpanKind::Type);
        } else if (hc::is_ascii_digit(c)) {
            i = line.emit(i, line.run_while(i + 1, is_number_char), SpanKind::Constant);
        } else if (hc::is_alphabetic(c)) {
            const std::size_t end = line.run_while(i + 1, is_word_char);
            i = line.emit(
                i, end,
                is_constant_word(line.linea.substr(i, end - i)) ? SpanKind::Constant : SpanKind::Plain);
        } else {
            ++i;
        }
    }
}

void lex_line(Escritor& line) {
    // Indentation is skipped first, so a comment, a list marker or a key may follow any indent.
    std::size_t i = line.run_while(0, is_white);
    if (i == line.n) return;
    if (line.linea[i] == '#') {
        line.emit(i, line.n, SpanKind::Comment);
        return;
    }
    // Each marker in "- - a" is marked in turn, with the spaces after it skipped. A line holding
    // only markers stops at the next check.
    while (list_marker_at(line, i))
        i = line.run_while(line.emit(i, i + 1, SpanKind::Punctuation), [](char32_t c) { return c == ' '; });
    if (i == line.n) return;
    // This is a prefix test, so any line whose content starts with "---" or "..." is marked whole
    // as Punctuation, including after list markers.
    if (line.starts_with(i, U"---") || line.starts_with(i, U"...")) {
        line.emit(i, line.n, SpanKind::Punctuation);
        return;
    }
    // The key runs from after the markers up to the colon; the colon becomes an Operator and the
    // value scan starts just after it.
    if (const std::size_t k = key_colon(line, i); k < line.n) {
        line.emit(i, k, SpanKind::Function);
        i = line.emit(k, k + 1, SpanKind::Operator);
    }
    value(line, i);
}

}  // namespace

std::vector<LineSpans> highlight(std::string_view text) {
    // There is no state between lines, so lex_line is handed over directly.
    return lexers::lex_lines(text, lex_line);
}

}  // namespace vossmer::editor::yaml
