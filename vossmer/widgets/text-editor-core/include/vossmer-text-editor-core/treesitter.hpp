#pragma once
// The parsed road of the highlighter: Rust and Python go through the
// tree-sitter runtime and their grammars, and the leaves of the syntax tree are
// classified into span kinds.
//
// Each thread keeps one parser per language (created on first use and kept for
// the thread's life). Trees belong to documents: a `DocumentTrees` holds one
// document's Rust and Python trees, brought up to date with the document's
// edit records, so that the next parse reuses what did not change and only
// the rows the edits and the reparse touched are walked again. A highlight
// without a document parses from scratch and keeps nothing.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include <vossmer-text-editor-core/highlight.hpp>

namespace vossmer::editor {

// Owns one tree-sitter parser.
class TsParser {
  public:
    TsParser() = default;
    explicit TsParser(TSParser* parser) : parser_(parser) {}

    TSParser* get() const { return parser_.get(); }
    explicit operator bool() const { return parser_ != nullptr; }

  private:
    struct Delete {
        void operator()(TSParser* parser) const { ts_parser_delete(parser); }
    };
    std::unique_ptr<TSParser, Delete> parser_;
};

// Owns one syntax tree; a copy is the runtime's shallow copy, which shares
// the nodes until either side is edited.
class TsTree {
  public:
    TsTree() = default;
    explicit TsTree(TSTree* tree) : tree_(tree) {}
    TsTree(const TsTree& other) : tree_(other.tree_ ? ts_tree_copy(other.tree_.get()) : nullptr) {}
    TsTree& operator=(const TsTree& other) {
        if (this != &other) tree_.reset(other.tree_ ? ts_tree_copy(other.tree_.get()) : nullptr);
        return *this;
    }
    TsTree(TsTree&&) noexcept = default;
    TsTree& operator=(TsTree&&) noexcept = default;

    TSTree* get() const { return tree_.get(); }
    explicit operator bool() const { return tree_ != nullptr; }

  private:
    struct Delete {
        void operator()(TSTree* tree) const { ts_tree_delete(tree); }
    };
    std::unique_ptr<TSTree, Delete> tree_;
};

// A parser set to the Rust grammar for Rust and to the Python grammar for
// Python; none for every other language and when the runtime refuses the
// grammar (a language version it does not read).
std::optional<TsParser> make_ts_parser(Language language);

// Classifies one leaf of the syntax tree: its node kind, its parent's kind (""
// for the root), the field under which the parent holds it and its text. None
// leaves the range Plain.
using KindFn = std::optional<SpanKind> (*)(std::string_view kind, std::string_view parent,
                                           std::optional<std::string_view> field, std::string_view text);

std::optional<SpanKind> rust_kind(std::string_view kind, std::string_view parent,
                                  std::optional<std::string_view> field, std::string_view text);
std::optional<SpanKind> python_kind(std::string_view kind, std::string_view parent,
                                    std::optional<std::string_view> field, std::string_view text);

// A node kind made only of ASCII punctuation ("_" included): Punctuation for
// "#", "(", ")", ",", ".", ":", ";", "[", "]", "{", "}", "::", "->" and "=>",
// Operator for every other; none for the empty kind and any other kind.
std::optional<SpanKind> simbolo(std::string_view kind);

// The runtime (0.20.7) corrupts its own tree, which then fails with a double
// free when deleted, once error recovery gathers about 65,535 pending nodes
// under one error node; a text of 65,536 "(" or "!" makes it do so. The parsed
// road takes only texts for which `parser_can_take` holds: it estimates from
// the tokens how many nodes a parse may keep pending at once (each open
// bracket, and in Python each indented block, weighs four; each operator or
// keyword in a run between operands one) and refuses an estimate above
// kParserDepthLimit, far below the runtime's limit and far above what code
// nests. Every language but Rust and Python is taken.
inline constexpr std::size_t kParserDepthLimit = 4096;
bool parser_can_take(Language language, std::string_view text);

// The parse trees of one document, one per parsed language, each with the
// spans its last highlight walked and the rows the edits since then touched.
// A copy holds its own tree copies.
class DocumentTrees {
  public:
    // Whether a tree of `language` is held.
    bool holds(Language language) const;

  private:
    friend void apply_pending_edits(DocumentTrees& trees, std::span<const TSInputEdit> edits);
    friend void invalidate_tree_cache(DocumentTrees& trees, Language language);
    friend struct TreeRoad;

    struct Entry {
        TsTree tree;
        // Bytes of the text the tree describes, kept in step with the edits.
        std::size_t text_bytes = 0;
        // What the last highlight of this tree gave, and the kind function
        // it used; empty when the spans cannot be reused.
        std::shared_ptr<const std::vector<LineSpans>> spans;
        KindFn kind = nullptr;
        // For each row of the edited text, the row of `spans` it came from,
        // or kEdited; empty while no edit arrived since the highlight.
        std::vector<std::size_t> row_origin;
    };
    static constexpr std::size_t kEdited = static_cast<std::size_t>(-1);

    // The slot of Rust or Python; null for every other language.
    std::optional<Entry>* entry(Language language);
    // Brings the entry's tree, length and rows in step with one edit; false
    // when the edit does not fit the tree's text.
    static bool apply(Entry& entry, const TSInputEdit& edit);

    // Rust, then Python.
    std::array<std::optional<Entry>, 2> entries_;
};

// Applies the edit records, in order, to every tree the document holds. A
// record that does not fit the tree's text (it starts or ends past it) drops
// that tree, so the next highlight parses from scratch.
void apply_pending_edits(DocumentTrees& trees, std::span<const TSInputEdit> edits);

// Drops the document's tree of `language`; nothing when there is none.
void invalidate_tree_cache(DocumentTrees& trees, Language language);

// The parsed road without a document: parses `text` from scratch with the
// thread's parser of `language` and classifies every leaf with `kind`. Plain
// lines when the language has no usable grammar, the parse fails, the parser
// cannot take the text (`parser_can_take`) or the text is 4 GiB or longer.
std::vector<LineSpans> highlight_treesitter(Language language, std::string_view text, KindFn kind);

// The same with the document's tree of `language`: the tree, already edited,
// is handed to the parser, and only the rows that the edits and the reparse
// changed are walked again; the others keep their spans. The result equals
// that of a highlight from scratch. A tree whose edited length differs from
// the text's is dropped first. A failed parse leaves the held tree as it was;
// a text the parser cannot take drops it and gives plain lines.
std::shared_ptr<const std::vector<LineSpans>> highlight_treesitter(Language language, std::string_view text,
                                                                   KindFn kind, DocumentTrees& trees);

// What tests use to reach the thread's parsers.
namespace ts_seam {
// Parsers of `language` made on this thread from now on use `grammar` (none
// restores the real one); the thread's parser of the language is dropped.
void use_grammar(Language language, const TSLanguage* grammar);
// The thread's parser of Rust or Python, made on first use; null for others.
TSParser* pooled_parser(Language language);
}  // namespace ts_seam

}  // namespace vossmer::editor
