#pragma once
// What the hand-written lexers share: the per-line loop over decoded lines and
// the small scans every one of them makes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>

#include "highlight_chars.hpp"
#include "highlight_lines.hpp"

namespace vossmer::editor::lexers {

namespace hc = highlight_chars;

using Linea = std::u32string_view;

// One line being lexed: its characters and the spans made so far, which the
// lexer must add in increasing column order.
class Escritor {
  public:
    Escritor(Linea linea, std::vector<Span>& spans) : linea(linea), n(linea.size()), spans_(spans) {}

    // Adds [start, end) of `kind` and returns `end`, where the scan goes on.
    std::size_t emit(std::size_t start, std::size_t end, SpanKind kind) {
        spans_.push_back({start, end, kind});
        return end;
    }

    // The first column at or after `j` whose character fails `pred` (or `n`).
    std::size_t run_while(std::size_t j, auto&& pred) const {
        while (j < n && pred(linea[j]))
            ++j;
        return j;
    }

    bool at(std::size_t i, char32_t c) const { return i < n && linea[i] == c; }
    bool starts_with(std::size_t i, std::u32string_view marker) const {
        return i <= n && linea.substr(i).starts_with(marker);
    }

    // The column of the first `aguja` at or after `desde`, or `n`.
    std::size_t find(std::size_t desde, std::u32string_view aguja) const {
        if (desde > n) return n;
        const std::size_t p = linea.find(aguja, desde);
        return p == Linea::npos ? n : p;
    }

    const Linea linea;
    const std::size_t n;

  private:
    std::vector<Span>& spans_;
};

inline bool is_alnum(char32_t c) {
    return hc::is_alphabetic(c) || hc::is_numeric(c);
}

inline bool is_hex_digit(char32_t c) {
    return hc::is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The column just past a quoted string opening at `i`: a backslash skips the
// character after it, and the first unskipped quote equal to the opener ends
// the string; an unterminated string runs to the end of the line.
inline std::size_t quoted_end(Linea linea, std::size_t i) {
    const char32_t q = linea[i];
    std::size_t j = i + 1;
    while (j < linea.size()) {
        if (linea[j] == '\\') {
            j += 2;
            continue;
        }
        if (linea[j++] == q) return j;
    }
    return linea.size();
}

// Decodes every line of `text` once and hands it to `lex_line(Escritor&)`,
// then completes the line's spans with the gap filling. The lexer keeps any
// state it carries from line to line in its own captures.
template <typename LexLine>
std::vector<LineSpans> lex_lines(std::string_view text, LexLine&& lex_line) {
    const std::vector<std::string_view> lines = iterate_lines(text);
    std::vector<LineSpans> result(lines.size());
    std::u32string chars;
    std::vector<Span> spans;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        decode_line_into(lines[k], chars);
        spans.clear();
        Escritor escritor(chars, spans);
        lex_line(escritor);
        fill_gaps_into(spans, chars.size(), result[k]);
    }
    return result;
}

}  // namespace vossmer::editor::lexers
