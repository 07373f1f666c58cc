// HTML and XML: tags, attributes, entities and comments. Whether a comment and
// a tag are open carries from line to line, so attributes spread over several
// lines keep their colours.

#include <vossmer-text-editor-core/lexers.hpp>

#include <algorithm>

#include "lexer_support.hpp"

namespace vossmer::editor::marcado {
namespace {

using lexers::Escritor;
namespace hc = highlight_chars;

struct Estado {
    bool comentario = false;
    bool etiqueta = false;
};

// How far after an "&" its ";" may stand for the two to make an entity.
constexpr std::size_t kEntityWindow = 11;

bool is_name_char(char32_t c) {
    return lexers::is_alnum(c) || c == '-' || c == ':' || c == '_';
}

// Inside a tag: attribute names, their values and the tag's closer.
std::size_t in_tag(Escritor& line, std::size_t i, Estado& estado) {
    const char32_t c = line.linea[i];
    if (c == '"' || c == '\'') return line.emit(i, lexers::quoted_end(line.linea, i), SpanKind::String);
    if (c == '/' || c == '=') return line.emit(i, i + 1, SpanKind::Operator);
    if (c == '>') {
        estado.etiqueta = false;
        return line.emit(i, i + 1, SpanKind::Punctuation);
    }
    if (hc::is_alphabetic(c) || c == '_')
        return line.emit(i, line.run_while(i + 1, is_name_char), SpanKind::Function);
    return i + 1;
}

// Between tags: entities and tag openers; the comment opener is handled by
// the caller.
std::size_t in_text(Escritor& line, std::size_t i, Estado& estado) {
    const char32_t c = line.linea[i];
    if (c == '&') {
        const std::size_t last = std::min(i + kEntityWindow, line.n - 1);
        for (std::size_t k = i + 1; k <= last; ++k)
            if (line.linea[k] == ';') return line.emit(i, k + 1, SpanKind::Constant);
        return i + 1;
    }
    if (c != '<') return i + 1;
    std::size_t name = i + 1;
    if (line.at(name, '/') || line.at(name, '?') || line.at(name, '!')) ++name;
    const std::size_t end = line.run_while(name, is_name_char);
    line.emit(i, name, SpanKind::Punctuation);
    if (end > name) line.emit(name, end, SpanKind::Keyword);
    estado.etiqueta = true;
    return end;
}

void lex_line(Escritor& line, Estado& estado) {
    for (std::size_t i = 0; i < line.n;) {
        // The search for "-->" starts at the "<", so "<!-->" is a whole comment.
        if (!estado.comentario && !estado.etiqueta && line.starts_with(i, U"<!--")) estado.comentario = true;
        if (estado.comentario) {
            const std::size_t p = line.find(i, U"-->");
            if (p == line.n) {
                line.emit(i, line.n, SpanKind::Comment);
                return;
            }
            estado.comentario = false;
            i = line.emit(i, p + 3, SpanKind::Comment);
            continue;
        }
        i = estado.etiqueta ? in_tag(line, i, estado) : in_text(line, i, estado);
    }
}

}  // namespace

std::vector<LineSpans> highlight(std::string_view text) {
    Estado estado;
    return lexers::lex_lines(text, [&estado](Escritor& line) { lex_line(line, estado); });
}

}  // namespace vossmer::editor::marcado
