/*
 * Splits text into lines and turns each line into spans of token kinds, following a per-language
 * EspecSintaxis. tokenizar decodes each line to code points once into a reused Borrador and builds
 * an Escaner over it. Escaner::run walks tokens left to right, appends spans, passes them through
 * fill_gaps_into and copies the result into that line's entry. An Arrastre passed from line to
 * line carries an unfinished block comment or triple-quoted string, so the next line first looks
 * for its closer. Identifiers are re-encoded to UTF-8 and looked up in the TablaPalabras built
 * once per call, then classified by context.
 */
#include <vossmer-text-editor-core/sintaxis.hpp>

#include <string>

#include <suite-base/utf8.hpp>

#include "highlight_chars.hpp"
#include "highlight_lines.hpp"
#include "word_table.hpp"

namespace vossmer::editor::sintaxis {
namespace {

namespace hc = highlight_chars;

// Letters, digits and underscore; starts_number uses this to decide whether a '.' comes straight
// after a word.
bool is_word_char(char32_t c) {
    return c == '_' || hc::is_alphabetic(c) || hc::is_numeric(c);
}

// What the previous line left open.
struct Arrastre {
    // Only block comments and triple-quoted strings continue across lines; single-quoted strings
    // end with their line.
    enum class Estado { normal, comentario_bloque, triple_comillas };
    Estado estado = Estado::normal;
    char32_t comilla = 0;  // the quote of an open triple-quoted string
};

// Storage reused from line to line.
struct Borrador {
    std::u32string chars;      // the line's characters
    std::vector<Span> spans;   // the line's spans before gap filling
    std::vector<Span> filled;  // and after, copied out at its exact size
    std::string word;          // the identifier being classified, in UTF-8
};

// Scans one line whose characters were decoded once.
class Escaner {
  public:
    // Keeps references into `borrador`, and linea_ views its decoded characters, so the Borrador
    // must outlive the scanner and must not be redecoded while the scanner runs. n_ is fixed here.
    Escaner(const EspecSintaxis& spec, const TablaPalabras& palabras, Borrador& borrador)
        : spec_(spec),
          palabras_(palabras),
          linea_(borrador.chars),
          n_(linea_.size()),
          spans_(borrador.spans),
          filled_(borrador.filled),
          word_(borrador.word) {}

    // Fills `out` with the line's spans and updates the carried state.
    void run(Arrastre& arrastre, LineSpans& out) {
        // Drops the previous line's spans and keeps their capacity.
        spans_.clear();
        std::size_t i = 0;
        // A construct left open by the previous line resumes at column 0. Its closer is searched
        // for before any token, and no opener is needed.
        if (arrastre.estado != Arrastre::Estado::normal) {
            const bool comment = arrastre.estado == Arrastre::Estado::comentario_bloque;
            const std::u32string triple(3, arrastre.comilla);
            const std::u32string_view cierre = comment ? spec_.comentario_bloque->second : triple;
            const SpanKind kind = comment ? SpanKind::Comment : SpanKind::String;
            const auto p = buscar(linea_, 0, cierre);
            // With no closer, the whole line takes the construct's kind and the state is left as
            // it is, so the following line keeps looking.
            if (!p) {
                out.assign({Span{0, n_, kind}});
                return;
            }
            i = *p + cierre.size();
            spans_.push_back({0, i, kind});
            // Closed here; the rest of the line is tokenized normally.
            arrastre = {};
        }
        // Reset for each line so that a directive is only recognized as the line's leading token.
        // Leading whitespace and the resumed span above do not clear it.
        primer_token_ = true;
        // Every branch of token returns a column past i, so the loop always advances and stops at
        // n_.
        while (i < n_)
            i = token(i, arrastre);
        fill_gaps_into(spans_, n_, filled_);
        // Copied out so the scratch vectors keep their capacity for the next line.
        out.assign(filled_.begin(), filled_.end());
    }

  private:
    // An empty marker never matches; without this check it would match at every column.
    bool coincide(std::size_t i, std::u32string_view marker) const {
        return !marker.empty() && linea_.substr(i).starts_with(marker);
    }

    // Returns `end` so callers can return it as the next column.
    std::size_t emit(std::size_t start, std::size_t end, SpanKind kind) {
        spans_.push_back({start, end, kind});
        return end;
    }

    // First column at or after j whose character fails pred, or n_ if none does.
    std::size_t run_while(std::size_t j, auto&& pred) const {
        while (j < n_ && pred(linea_[j]))
            ++j;
        return j;
    }

    // Makes the span of the token at column `i` and returns the column after it.
    std::size_t token(std::size_t i, Arrastre& arrastre) {
        const char32_t c = linea_[i];
        // Each whitespace run becomes one Plain span.
        if (suite::is_white_space(c))
            return emit(i, run_while(i, [](char32_t ch) { return suite::is_white_space(ch); }),
                        SpanKind::Plain);
        // The block opener is tried before the line markers: Lua's "--[[", Nim's
        // "#[" and Julia's "#=" begin with their line marker and would otherwise
        // never open a block. Elsewhere the markers never meet at one column.
        if (spec_.comentario_bloque && coincide(i, spec_.comentario_bloque->first))
            return block_comment(i, arrastre);
        // Line markers are tried in the order the spec lists them, and a match turns the rest of
        // the line into a comment.
        for (std::u32string_view marker : spec_.comentario_linea)
            if (coincide(i, marker)) return emit(i, n_, SpanKind::Comment);
        // Quotes are tested after comments, so a character that is both a line marker and a quote
        // starts a comment.
        if (spec_.comillas.contains(c)) return string(i, arrastre);
        // Numbers are tested before identifiers, so ".5" is a Constant even in a spec where '.'
        // can start an identifier.
        if (starts_number(i)) return emit(i, number_end(i), SpanKind::Constant);
        // A prefix counts only when an identifier start follows it, and the span covers both, so
        // "@name" is one Function span. A lone '@' falls through to the later checks.
        if (spec_.prefijos_anotacion.contains(c) && i + 1 < n_ &&
            inicio_ident(linea_[i + 1], spec_.inicio_extra))
            return emit(i, ident_end(i + 1), SpanKind::Function);
        // With directives on, a '#' that is the line's first token, together with the ASCII
        // letters right after it, forms a Keyword such as "#include". The rest of the line is
        // tokenized normally.
        if (spec_.directivas && c == '#' && primer_token_) {
            primer_token_ = false;
            return emit(i, run_while(i + 1, hc::is_ascii_letter), SpanKind::Keyword);
        }
        primer_token_ = false;
        if (inicio_ident(c, spec_.inicio_extra)) return identifier(i);
        constexpr std::u32string_view kPuntuacion = U"()[]{},;";
        // Everything else is a one-character token: brackets, comma and semicolon are Punctuation
        // and the rest are Operator, so "->" becomes two Operator spans.
        return emit(i, i + 1, kPuntuacion.contains(c) ? SpanKind::Punctuation : SpanKind::Operator);
    }

    std::size_t block_comment(std::size_t i, Arrastre& arrastre) {
        const auto& [apertura, cierre] = *spec_.comentario_bloque;
        if (const auto p = buscar(linea_, i + apertura.size(), cierre))
            return emit(i, *p + cierre.size(), SpanKind::Comment);
        arrastre.estado = Arrastre::Estado::comentario_bloque;
        return emit(i, n_, SpanKind::Comment);
    }

    std::size_t string(std::size_t i, Arrastre& arrastre) {
        const char32_t q = linea_[i];
        // When the spec allows it, three equal quotes open a triple-quoted string. If it closes on
        // this line it is one span; otherwise it runs to line end and the quote character is
        // carried to the next line.
        if (spec_.triple_comillas && i + 2 < n_ && linea_[i + 1] == q && linea_[i + 2] == q) {
            const char32_t triple[] = {q, q, q};
            if (const auto p = buscar(linea_, i + 3, {triple, 3})) return emit(i, *p + 3, SpanKind::String);
            arrastre = {Arrastre::Estado::triple_comillas, q};
            return emit(i, n_, SpanKind::String);
        }
        std::size_t j = i + 1;
        while (j < n_) {
            // A backslash skips itself and the next character, so an escaped quote does not close
            // the string.
            if (linea_[j] == '\\') {
                j += 2;
                continue;
            }
            if (linea_[j++] == q) break;
        }
        // A backslash as the last character leaves j one past n_, and min clamps it; an unclosed
        // single-quoted string ends at line end and is not carried.
        return emit(i, std::min(j, n_), SpanKind::String);
    }

    // A digit, or a '.' followed by a digit when not right after a letter, digit or '_'. So ".5"
    // is a number, but in "a.5" the dot is not.
    bool starts_number(std::size_t i) const {
        const char32_t c = linea_[i];
        if (hc::is_ascii_digit(c)) return true;
        return c == '.' && i + 1 < n_ && hc::is_ascii_digit(linea_[i + 1]) &&
               (i == 0 || !is_word_char(linea_[i - 1]));
    }

    // Takes ASCII letters, digits, '_' and '.', so "0x1F" and "1.5e3" are single tokens. A '.'
    // followed by another '.' ends the number, so in "1..5" the number is just "1".
    std::size_t number_end(std::size_t j) const {
        while (j < n_) {
            const char32_t c = linea_[j];
            const bool part = hc::is_ascii_letter(c) || hc::is_ascii_digit(c) || c == '_' ||
                              (c == '.' && !(j + 1 < n_ && linea_[j + 1] == '.'));
            if (!part) break;
            ++j;
        }
        return j;
    }

    std::size_t ident_end(std::size_t j) const {
        // The extra start characters count as body characters too.
        return run_while(j, [this](char32_t ch) { return cuerpo_ident(ch, spec_); });
    }

    // The word is rebuilt as UTF-8 in the reused string because the word table is looked up by
    // UTF-8 text.
    std::size_t identifier(std::size_t i) {
        const std::size_t end = ident_end(i + 1);
        word_.clear();
        for (std::size_t k = i; k < end; ++k)
            suite::append_utf8(word_, linea_[k]);
        return emit(i, end, kind_of_word(i, end));
    }

    // A listed word takes its listed kind. Otherwise a '(' after any number of spaces makes a
    // Function, as in "foo (x)"; tabs do not count. Next, a capital first letter makes a Type
    // where the spec allows it, and anything else is an Identifier.
    SpanKind kind_of_word(std::size_t i, std::size_t end) const {
        if (const auto listed = palabras_.find(word_)) return *listed;
        const std::size_t next = run_while(end, [](char32_t ch) { return ch == U' '; });
        if (next < n_ && linea_[next] == '(') return SpanKind::Function;
        if (spec_.mayuscula_es_tipo && hc::starts_capitalised(linea_[i])) return SpanKind::Type;
        return SpanKind::Identifier;
    }

    const EspecSintaxis& spec_;
    const TablaPalabras& palabras_;
    std::u32string_view linea_;
    std::size_t n_;
    std::vector<Span>& spans_;
    std::vector<Span>& filled_;
    std::string& word_;
    // True until the line's first non-whitespace token has been handled.
    bool primer_token_ = true;
};

// ASCII bytes are copied directly; other sequences go through suite::decode_utf8_at, advancing by
// the length it reports.
void decode_into(std::string_view line, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++i;
            continue;
        }
        const suite::Utf8Step step = suite::decode_utf8_at(line, i);
        out.push_back(step.cp);
        i += step.length;
    }
}

}  // namespace

// One LineSpans per line that iterate_lines returns, in order. The carried state starts as normal
// in each call, so a comment opened before `text` begins is not seen. A new Escaner is made for
// each line because it captures the decoded line and its length when constructed.
std::vector<LineSpans> tokenizar(std::string_view text, const EspecSintaxis& spec) {
    const std::vector<std::string_view> lines = iterate_lines(text);
    std::vector<LineSpans> result(lines.size());
    const TablaPalabras palabras(spec);
    Borrador borrador;
    Arrastre arrastre;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        decode_into(lines[k], borrador.chars);
        Escaner(spec, palabras, borrador).run(arrastre, result[k]);
    }
    return result;
}

// Underscore, any alphabetic character, or one of the spec's extra start characters such as '$' in
// "$el".
bool inicio_ident(char32_t c, std::u32string_view inicio_extra) {
    return c == '_' || hc::is_alphabetic(c) || inicio_extra.contains(c);
}

// Word characters plus both extra sets, so "$a$b" stays one identifier where '$' is an extra start
// character.
bool cuerpo_ident(char32_t c, const EspecSintaxis& spec) {
    return is_word_char(c) || spec.cuerpo_extra.contains(c) || spec.inicio_extra.contains(c);
}

// True on the first entry that same_word accepts; an empty list gives false.
bool clasificar(bool ignora_caso, std::string_view word, std::span<const std::string_view> lista) {
    for (std::string_view entry : lista)
        if (same_word(ignora_caso, word, entry)) return true;
    return false;
}

// Position of `aguja` in `linea` at or after `desde`, or nullopt. An empty needle would otherwise
// be found at `desde`, and checking `desde` first keeps the subtraction from wrapping.
std::optional<std::size_t> buscar(std::u32string_view linea, std::size_t desde, std::u32string_view aguja) {
    if (aguja.empty() || desde > linea.size() || aguja.size() > linea.size() - desde) return std::nullopt;
    const std::size_t p = linea.find(aguja, desde);
    if (p == std::u32string_view::npos) return std::nullopt;
    return p;
}

}  // namespace vossmer::editor::sintaxis
