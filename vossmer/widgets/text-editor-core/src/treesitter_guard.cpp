// How deep a parse may pile up pending nodes, estimated from the tokens.
//
// The estimate reads the text with the grammar's own comments and strings
// (so brackets inside them do not count, and nothing hides in them what the
// parser sees) and keeps a stack of the open brackets, and for Python of the
// indented blocks; each weighs kOpenWeight, since a construct waiting for its
// closing bracket keeps a few nodes of its own (the keyword and condition
// before a block, the callee before its arguments). Between operands, every
// operator, keyword or unmatched closing bracket counts one: a chain of
// prefix operators ("!!!!", "- - -", "not not") waits for its operand, and
// the parser keeps every link of it. An operand (a name, a number, a string,
// a matched closing bracket) ends the chain at its level, and a closing
// bracket also ends the chain that waited before its opening one.

#include <vossmer-text-editor-core/treesitter.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <suite-base/utf8.hpp>

namespace vossmer::editor {
namespace {

constexpr std::size_t kOpenWeight = 4;

template <std::size_t N>
constexpr bool is_sorted_list(const std::array<std::string_view, N>& words) {
    return std::ranges::is_sorted(words);
}

// The words of the grammar that wait for what follows them, sorted.
constexpr std::array<std::string_view, 40> kRustWords{
    "as",     "async",       "await",  "box",  "break", "const",  "continue", "crate", "default", "dyn",
    "else",   "enum",        "extern", "fn",   "for",   "gen",    "if",       "impl",  "in",      "let",
    "loop",   "macro_rules", "match",  "mod",  "move",  "mut",    "pub",      "ref",   "return",  "static",
    "struct", "trait",       "try",    "type", "union", "unsafe", "use",      "where", "while",   "yield"};
constexpr std::array<std::string_view, 37> kPythonWords{
    "and",    "as",     "assert", "async",  "await", "break",    "case", "class", "continue", "def",
    "del",    "elif",   "else",   "except", "exec",  "finally",  "for",  "from",  "global",   "if",
    "import", "in",     "is",     "lambda", "match", "nonlocal", "not",  "or",    "pass",     "print",
    "raise",  "return", "try",    "type",   "while", "with",     "yield"};

static_assert(is_sorted_list(kRustWords) && is_sorted_list(kPythonWords));

bool is_word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

char closer_of(char open) {
    return open == '(' ? ')' : open == '[' ? ']' : '}';
}

class Estimate {
  public:
    explicit Estimate(std::size_t limit) : limit_(limit) {}

    bool over() const { return over_; }

    void open(char bracket) {
        levels_.push_back({bracket, chain_});
        waiting_ += chain_ + kOpenWeight;
        chain_ = 0;
        check();
    }
    // A closing bracket: true when it closed the innermost open one.
    bool close(char bracket) {
        if (levels_.empty() || closer_of(levels_.back().bracket) != bracket) {
            link();
            return false;
        }
        waiting_ -= levels_.back().chain + kOpenWeight;
        levels_.pop_back();
        chain_ = 0;
        return true;
    }
    void link() {
        ++chain_;
        check();
    }
    void operand() { chain_ = 0; }
    // A Python block opening or closing at the same level as the brackets.
    void indent() { open('\0'); }
    void dedent() {
        if (!levels_.empty() && levels_.back().bracket == '\0') {
            waiting_ -= levels_.back().chain + kOpenWeight;
            levels_.pop_back();
        }
    }
    std::size_t open_brackets() const {
        return static_cast<std::size_t>(
            std::ranges::count_if(levels_, [](const Level& l) { return l.bracket != '\0'; }));
    }
    // A passing amount of pending nodes that does not stay (a string's
    // interpolations).
    void peak(std::size_t extra) {
        if (waiting_ + chain_ + extra > limit_) over_ = true;
    }

  private:
    void check() {
        if (waiting_ + chain_ > limit_) over_ = true;
    }
    struct Level {
        char bracket;
        std::size_t chain;
    };
    std::vector<Level> levels_;
    std::size_t waiting_ = 0;
    std::size_t chain_ = 0;
    std::size_t limit_;
    bool over_ = false;
};

// A word: a keyword of the grammar (sorted `words`) links operands, any other
// word is one.
void word_or_operand(std::string_view word, std::span<const std::string_view> words, Estimate& estimate) {
    if (std::ranges::binary_search(words, word))
        estimate.link();
    else
        estimate.operand();
}

// Any other byte of either grammar: a bracket opens or closes a level, the
// rest links operands.
void punctuation(char c, Estimate& estimate) {
    if (c == '(' || c == '[' || c == '{') {
        estimate.open(c);
        return;
    }
    if (c == ')' || c == ']' || c == '}') {
        if (estimate.close(c)) estimate.operand();
        return;
    }
    estimate.link();
}

// A quoted run from `at` (on its opening quote) to just past its closing one,
// or the end of the text; backslash escapes one byte. With `interpolated` the
// brackets and operators inside count as a passing peak.
std::size_t skip_quoted(std::string_view text, std::size_t at, std::string_view quote, bool line_ends,
                        bool interpolated, Estimate& estimate) {
    std::size_t i = at + quote.size();
    std::size_t depth = 0;
    std::size_t links = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (line_ends && c == '\n') break;
        if (text.substr(i, quote.size()) == quote) {
            i += quote.size();
            break;
        }
        if (interpolated) {
            if (c == '(' || c == '[' || c == '{') {
                estimate.peak(++depth * kOpenWeight + links);
            } else if (c == ')' || c == ']' || c == '}') {
                depth = depth > 0 ? depth - 1 : 0;
            } else if (!is_word_byte(static_cast<unsigned char>(c)) && c != ' ') {
                estimate.peak(depth * kOpenWeight + ++links);
            }
        }
        ++i;
    }
    return std::min(i, text.size());
}

// Rust: line and nested block comments, strings, raw strings with their
// hashes, character literals against lifetimes.
bool rust_fits(std::string_view text, Estimate& estimate) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && !estimate.over()) {
        const char c = text[i];
        const auto next = [&](std::size_t k) { return i + k < n ? text[i + k] : '\0'; };
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (c == '/' && next(1) == '/') {
            const std::size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? n : end;
        } else if (c == '/' && next(1) == '*') {
            std::size_t depth = 0;
            while (i < n) {
                if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
                    i += 2;
                    if (--depth == 0) break;
                } else {
                    ++i;
                }
            }
        } else if (c == '"') {
            i = skip_quoted(text, i, "\"", false, false, estimate);
            estimate.operand();
        } else if (c == '\'') {
            // 'x', '\n', '\u{1F600}' are characters; 'a without a closing
            // quote is a lifetime or a label.
            std::size_t end = i + 1;
            if (next(1) == '\\') {
                end = text.find('\'', i + 2);
                if (end == std::string_view::npos || end - i > 12) end = i + 1;
            } else if (i + 1 < n) {
                std::size_t len = 1;
                while (i + 1 + len < n && !suite::is_utf8_lead(text[i + 1 + len]))
                    ++len;
                if (i + 1 + len < n && text[i + 1 + len] == '\'') end = i + 1 + len;
            }
            i = end + 1;
            estimate.operand();
        } else if (is_word_byte(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < n && is_word_byte(static_cast<unsigned char>(text[end])))
                ++end;
            const std::string_view word = text.substr(i, end - i);
            // r"…", r#"…"#, br"…", b"…": the word is the string's prefix.
            if ((word == "r" || word == "br") && end < n && (text[end] == '"' || text[end] == '#')) {
                std::size_t hashes = 0;
                while (end + hashes < n && text[end + hashes] == '#')
                    ++hashes;
                if (end + hashes < n && text[end + hashes] == '"') {
                    const std::string closing = "\"" + std::string(hashes, '#');
                    const std::size_t close = text.find(closing, end + hashes + 1);
                    i = close == std::string_view::npos ? n : close + closing.size();
                    estimate.operand();
                    continue;
                }
            }
            if (word == "b" && end < n && (text[end] == '"' || text[end] == '\'')) {
                i = end;
                continue;
            }
            i = end;
            word_or_operand(word, kRustWords, estimate);
        } else {
            punctuation(c, estimate);
            ++i;
        }
    }
    return !estimate.over();
}

// Python: comments, strings with their prefixes and triple quotes, f-strings
// whose interpolations the parser reads, and indented blocks outside
// brackets.
bool python_fits(std::string_view text, Estimate& estimate) {
    std::vector<std::size_t> indents{0};
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool line_start = true;
    while (i < n && !estimate.over()) {
        if (std::exchange(line_start, false) && estimate.open_brackets() == 0) {
            std::size_t width = 0;
            std::size_t k = i;
            for (; k < n && (text[k] == ' ' || text[k] == '\t' || text[k] == '\f'); ++k)
                width += text[k] == '\t' ? 8 - width % 8 : 1;
            if (k < n && text[k] != '\n' && text[k] != '\r' && text[k] != '#') {
                if (width > indents.back()) {
                    indents.push_back(width);
                    estimate.indent();
                }
                while (width < indents.back()) {
                    indents.pop_back();
                    estimate.dedent();
                }
            }
            i = k;
            continue;
        }
        const char c = text[i];
        if (c == '\n') {
            line_start = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\\') {
            ++i;
        } else if (c == '#') {
            const std::size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? n : end;
        } else if (c == '"' || c == '\'') {
            const std::string_view quote =
                text.substr(i, 3) == std::string(3, c) ? text.substr(i, 3) : text.substr(i, 1);
            i = skip_quoted(text, i, quote, quote.size() == 1, false, estimate);
            estimate.operand();
        } else if (is_word_byte(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < n && is_word_byte(static_cast<unsigned char>(text[end])))
                ++end;
            const std::string_view word = text.substr(i, end - i);
            const bool prefix = word.size() <= 3 && end < n && (text[end] == '"' || text[end] == '\'') &&
                                std::ranges::all_of(word, [](char p) {
                                    return std::string_view("rRbBuUfFtT").find(p) != std::string_view::npos;
                                });
            if (prefix) {
                const char q = text[end];
                const std::string_view quote =
                    text.substr(end, 3) == std::string(3, q) ? text.substr(end, 3) : text.substr(end, 1);
                const bool interpolated = word.find_first_of("fFtT") != std::string_view::npos;
                i = skip_quoted(text, end, quote, quote.size() == 1, interpolated, estimate);
                estimate.operand();
                continue;
            }
            i = end;
            word_or_operand(word, kPythonWords, estimate);
        } else {
            punctuation(c, estimate);
            ++i;
        }
    }
    return !estimate.over();
}

}  // namespace

bool parser_can_take(Language language, std::string_view text) {
    Estimate estimate(kParserDepthLimit);
    if (language == Language::Rust) return rust_fits(text, estimate);
    if (language == Language::Python) return python_fits(text, estimate);
    return true;
}

}  // namespace vossmer::editor
