#pragma once
// The highlighter: the whole text of a document and a language in, one list of
// coloured spans per line out. It knows span kinds, not colours; the view maps
// kinds to colours.
//
// Lines are split at LF only (a CR directly before the LF is dropped with it).
// The buffer also breaks lines at a lone CR, VT, FF, NEL, LS and PS, so for text
// holding those the highlight has fewer lines than the buffer: callers must not
// assume one highlight line per buffer line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vossmer::editor {

// One of the highlighter's 56 languages, stored as one byte whose value is the
// language's number.
class Language {
  public:
    enum Id : std::uint8_t {
        Text,
        Rust,
        Python,
        WAT,
        JS,
        TS,
        Go,
        C,
        Cpp,
        Java,
        Kotlin,
        Ruby,
        PHP,
        Swift,
        Lua,
        Zig,
        Haskell,
        Shell,
        SQL,
        Rhai,
        JSON,
        RON,
        TOML,
        INI,
        YAML,
        Markdown,
        HTML,
        XML,
        CSS,
        Diff,
        CSharp,
        Scala,
        Dart,
        Nim,
        Elixir,
        Erlang,
        Clojure,
        R,
        Perl,
        Julia,
        OCaml,
        Elisp,
        VimScript,
        Asm,
        PowerShell,
        Batch,
        Make,
        CMake,
        Dockerfile,
        Nix,
        Terraform,
        Protobuf,
        GraphQL,
        TeX,
        Groovy,
        Crystal,
    };
    static constexpr std::size_t count = 56;

    constexpr Language() = default;
    constexpr Language(Id id) : id_(id) {}

    constexpr Id id() const { return id_; }
    constexpr std::uint8_t number() const { return id_; }

    // The display label ("C++" for Cpp, "C#" for CSharp).
    std::string_view rotulo() const;

    // The language whose tag list holds `tag` after ASCII lower-casing of the
    // whole string; Text for anything else, the empty tag included.
    static Language from_cell_language(std::string_view tag);
    // The language of a bare file name (no folders): Makefile and its kin are
    // Make, Dockerfile.dev is Dockerfile, a few dot files are INI or Shell,
    // otherwise the extension (or the whole name when it has none) is read as a
    // tag.
    static Language from_file_name(std::string_view name);

    friend constexpr bool operator==(Language, Language) = default;
    friend constexpr auto operator<=>(Language, Language) = default;

  private:
    Id id_ = Text;
};
static_assert(sizeof(Language) == 1);

// What a span shows.
enum class SpanKind : std::uint8_t {
    Keyword,
    Type,
    Function,
    String,
    Constant,
    Comment,
    Operator,
    Punctuation,
    Identifier,
    Plain,
};

// One coloured range of one line: [start, end) in characters (Unicode scalar
// values) from the start of the line.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    SpanKind kind = SpanKind::Plain;

    friend bool operator==(const Span&, const Span&) = default;
};

// One line's spans: in increasing column order, without overlaps, covering the
// line from column 0 to its length without holes. Never empty: an empty line
// has the single span [0, 0) Plain.
using LineSpans = std::vector<Span>;

class DocumentTrees;

// A line (LF to LF) longer than this many bytes is shown plain, and the runs
// of lines between such lines are highlighted as texts of their own by the
// hand-written roads (Rust and Python through their tokenizer records), so a
// comment or string left open does not run past a long line: one line cannot
// make a highlight slow, whatever it holds.
inline constexpr std::size_t kLongestHighlightedLine = 10'000;

// Holds the language to highlight in; no other state.
struct Highlighter {
    Language language;

    // The spans of the whole text, one entry per line as `iterate_lines` splits
    // it. Never fails: every text, the empty one included, gives a result.
    // Rust and Python texts the parser cannot take (`parser_can_take`) go
    // through their tokenizer records.
    std::vector<LineSpans> highlight(std::string_view text) const;
    // The same spans, with one document's parse trees kept in `trees` between
    // calls: Rust and Python reparse and walk again only what changed since the
    // trees' last highlight (`apply_pending_edits` brings them up to date with
    // the document's edits first). Other languages leave `trees` alone.
    std::shared_ptr<const std::vector<LineSpans>> highlight(std::string_view text,
                                                            DocumentTrees& trees) const;
};

// One span [0, length in characters) of kind Plain per line.
std::vector<LineSpans> plain_lines(std::string_view text);

// The lines of `text`, borrowed from it: split after every LF, each line without
// its LF and one CR directly before it. The last piece is taken whole (a final
// lone CR stays), and a text that is empty or ends with LF ends with one empty
// line, so there is always one line more than there are LFs.
std::vector<std::string_view> iterate_lines(std::string_view text);

// Completes one line's spans, which should be sorted by `start`: every span is
// first clamped to [0, line_length] (a reversed one becomes empty at its
// start), so a stale span never reaches past the line; the ranges no span
// covers become Plain; where spans overlap the earlier one wins and the later
// one is cut, and a span that ends at or before the columns already covered is
// dropped. Empty spans may remain. The result is never empty: an empty list (or
// one whose spans are all dropped) gives the single span [0, line_length) Plain.
LineSpans fill_gaps(std::vector<Span> spans, std::size_t line_length);

// Whether the text begins with "A" to "Z" or with a character above U+00BF that
// has the Unicode property Uppercase; false for the empty text. Ill-formed UTF-8
// at the start counts as U+FFFD.
bool empieza_en_mayuscula(std::string_view text);

}  // namespace vossmer::editor
