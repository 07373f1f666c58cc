// Style sheets: selectors outside rule blocks, declarations inside. Whether a
// block comment and a rule block are open carries from line to line.

#include <vossmer-text-editor-core/lexers.hpp>

#include "lexer_support.hpp"

namespace vossmer::editor::css {
namespace {

using lexers::Escritor;
namespace hc = highlight_chars;

struct Estado {
    bool comentario = false;
    bool bloque = false;
};

bool starts_word(char32_t c) {
    return hc::is_alphabetic(c) || c == '#' || c == '$' || c == '-' || c == '.';
}

bool is_word_char(char32_t c) {
    return lexers::is_alnum(c) || c == '#' || c == '$' || c == '-' || c == '.' || c == '_';
}

bool is_number_char(char32_t c) {
    return hc::is_ascii_digit(c) || hc::is_ascii_letter(c) || c == '%' || c == '.';
}

bool is_at_rule_char(char32_t c) {
    return lexers::is_alnum(c) || c == '-';
}

// A selector outside a block; inside one, a property name when a ":" follows
// (after spaces), else a value.
SpanKind kind_of_word(const Escritor& line, std::size_t end, bool bloque) {
    if (!bloque) return SpanKind::Type;
    const std::size_t next = line.run_while(end, [](char32_t c) { return c == ' '; });
    return line.at(next, ':') ? SpanKind::Function : SpanKind::Identifier;
}

// The span of the token at column `i` outside a comment; returns the column
// after it, or `n` when the rest of the line is done.
std::size_t token(Escritor& line, std::size_t i, Estado& estado) {
    const char32_t c = line.linea[i];
    if (c == '"' || c == '\'') return line.emit(i, lexers::quoted_end(line.linea, i), SpanKind::String);
    if (c == '#' && estado.bloque && i + 1 < line.n && lexers::is_hex_digit(line.linea[i + 1]))
        return line.emit(i, line.run_while(i + 1, lexers::is_hex_digit), SpanKind::Constant);
    if (line.starts_with(i, U"//")) return line.emit(i, line.n, SpanKind::Comment);
    if (c == '@') return line.emit(i, line.run_while(i + 1, is_at_rule_char), SpanKind::Keyword);
    if (c == '{' || c == '}') {
        estado.bloque = c == '{';
        return line.emit(i, i + 1, SpanKind::Punctuation);
    }
    if (hc::is_ascii_digit(c)) return line.emit(i, line.run_while(i + 1, is_number_char), SpanKind::Constant);
    if (starts_word(c)) {
        const std::size_t end = line.run_while(i + 1, is_word_char);
        return line.emit(i, end, kind_of_word(line, end, estado.bloque));
    }
    if (c == ':' || c == ';' || c == ',') return line.emit(i, i + 1, SpanKind::Punctuation);
    return i + 1;
}

void lex_line(Escritor& line, Estado& estado) {
    for (std::size_t i = 0; i < line.n;) {
        // An opener turns the comment on where it stands, so "/*/" is a whole
        // comment: the search for the closer starts at the "/".
        if (!estado.comentario && line.starts_with(i, U"/*")) estado.comentario = true;
        if (!estado.comentario) {
            i = token(line, i, estado);
            continue;
        }
        const std::size_t p = line.find(i, U"*/");
        if (p == line.n) {
            line.emit(i, line.n, SpanKind::Comment);
            return;
        }
        estado.comentario = false;
        i = line.emit(i, p + 2, SpanKind::Comment);
    }
}

}  // namespace

std::vector<LineSpans> highlight(std::string_view text) {
    Estado estado;
    return lexers::lex_lines(text, [&estado](Escritor& line) { lex_line(line, estado); });
}

}  // namespace vossmer::editor::css
