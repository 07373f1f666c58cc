// Markdown: the shape of each line (headings, quotes, rules, list markers,
// code fences), then emphasis, links and code spans inside it. Whether a code
// fence is open carries from line to line.

#include <vossmer-text-editor-core/lexers.hpp>

#include <array>

#include <suite-base/utf8.hpp>

#include "lexer_support.hpp"

namespace vossmer::editor::markdown {
namespace {

using lexers::Escritor;
namespace hc = highlight_chars;

bool is_white(char32_t c) {
    return suite::is_white_space(c);
}

// Finds one marker again and again in one line, from columns that never go
// back. The last answer is kept: while the next search starts at or before
// it, it is still the answer (none being found is kept the same way), so
// every column is looked at a bounded number of times and the inline scan
// stays linear however many delimiters are left unmatched.
class Buscador {
  public:
    explicit Buscador(std::u32string_view marker) : marker_(marker) {}

    // The first column at or after `desde` where the marker starts, or `n`.
    std::size_t find(const Escritor& line, std::size_t desde) {
        if (!known_ || desde > found_) {
            found_ = line.find(desde, marker_);
            known_ = true;
        }
        return found_;
    }

  private:
    std::u32string_view marker_;
    std::size_t found_ = 0;
    bool known_ = false;
};

// The inline scan of one line: emphasis, links and their targets, code spans
// and table bars.
class Inline {
  public:
    explicit Inline(Escritor& line) : line_(line) {}

    void scan(std::size_t i) {
        while (i < line_.n)
            i = step(i);
    }

  private:
    enum Marker { kStar, kStars, kUnder, kUnders, kBracket, kParen, kGrave, kMarkers };

    std::size_t find(Marker marker, std::size_t desde) { return buscadores_[marker].find(line_, desde); }

    std::size_t step(std::size_t i) {
        const char32_t c = line_.linea[i];
        if (c == '*' || c == '_') return emphasis(i, c);
        if (c == '[') return link(i);
        if (c == '`') {
            const std::size_t p = find(kGrave, i + 1);
            return line_.emit(i, p < line_.n ? p + 1 : line_.n, SpanKind::String);
        }
        if (c == '|') return line_.emit(i, i + 1, SpanKind::Punctuation);
        return i + 1;
    }

    std::size_t emphasis(std::size_t i, char32_t c) {
        const bool doubled = line_.at(i + 1, c);
        const std::size_t length = doubled ? 2 : 1;
        const Marker marker = c == '*' ? (doubled ? kStars : kStar) : (doubled ? kUnders : kUnder);
        const std::size_t p = find(marker, i + length);
        if (p == line_.n) return i + 1;
        return line_.emit(i, p + length, SpanKind::Type);
    }

    std::size_t link(std::size_t i) {
        const std::size_t p = find(kBracket, i + 1);
        if (p == line_.n) return i + 1;
        const std::size_t after = line_.emit(i, p + 1, SpanKind::Function);
        if (!line_.at(after, '(')) return after;
        const std::size_t q = find(kParen, after);
        return line_.emit(after, q < line_.n ? q + 1 : line_.n, SpanKind::String);
    }

    Escritor& line_;
    std::array<Buscador, kMarkers> buscadores_{Buscador(U"*"),  Buscador(U"**"), Buscador(U"_"),
                                               Buscador(U"__"), Buscador(U"]"),  Buscador(U")"),
                                               Buscador(U"`")};
};

// At least three characters from `v`, each the character at `v` or white space.
bool is_rule(const Escritor& line, std::size_t v) {
    const char32_t c = line.linea[v];
    if (line.n - v < 3) return false;
    return line.run_while(v, [c](char32_t ch) { return ch == c || is_white(ch); }) == line.n;
}

void lex_line(Escritor& line, bool& fence) {
    const std::size_t v = line.run_while(0, is_white);
    if (line.starts_with(v, U"```") || line.starts_with(v, U"~~~")) {
        fence = !fence;
        line.emit(0, line.n, SpanKind::Comment);
        return;
    }
    if (fence) {
        line.emit(0, line.n, SpanKind::String);
        return;
    }
    if (v == line.n) return;
    const char32_t c = line.linea[v];
    if (c == '>' || c == '#') {
        line.emit(0, line.n, c == '>' ? SpanKind::Comment : SpanKind::Keyword);
        return;
    }
    const bool rule = is_rule(line, v);
    if (rule && (c == '*' || c == '-' || c == '=' || c == '_')) {
        line.emit(0, line.n, SpanKind::Punctuation);
        return;
    }
    Inline scan(line);
    if ((c == '*' || c == '+' || c == '-') && line.at(v + 1, ' ')) {
        scan.scan(line.emit(v, v + 1, SpanKind::Punctuation));
        return;
    }
    const std::size_t digits = line.run_while(v, hc::is_ascii_digit);
    if (digits > v && (line.at(digits, '.') || line.at(digits, ')'))) {
        scan.scan(line.emit(v, digits + 1, SpanKind::Punctuation));
        return;
    }
    scan.scan(v);
}

}  // namespace

std::vector<LineSpans> highlight(std::string_view text) {
    bool fence = false;
    return lexers::lex_lines(text, [&fence](Escritor& line) { lex_line(line, fence); });
}

}  // namespace vossmer::editor::markdown
