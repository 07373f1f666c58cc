// Parsers, the thread's parser pool and the trees of one document.

#include <vossmer-text-editor-core/treesitter.hpp>

#include <numeric>

#include "treesitter_pool.hpp"

// The two linked grammars; grammar_of calls one of them only when the slot has no override set.
extern "C" const TSLanguage* tree_sitter_rust(void);
extern "C" const TSLanguage* tree_sitter_python(void);

namespace vossmer::editor {
namespace {

// Rust and Python have a slot each in the per-language arrays below.
std::optional<std::size_t> slot_of(Language language) {
    // Any other language gets no slot, so every function below that takes a Language returns
    // nothing, null or false for it.
    if (language == Language::Rust) return 0;
    if (language == Language::Python) return 1;
    return std::nullopt;
}

// The thread's parsers, and the grammars the tests put in place of the real
// ones.
struct ParserPool {
    // Indexed by slot, and empty until thread_parser first fills it or use_grammar clears it.
    std::array<std::optional<TsParser>, 2> parsers;
    // A set entry makes grammar_of return it in place of the linked grammar; an empty one means
    // the linked grammar.
    std::array<std::optional<const TSLanguage*>, 2> grammar_overrides;
};

ParserPool& thread_pool() {
    // thread_local: each thread builds its own parsers, and overrides set on one thread never
    // reach another.
    thread_local ParserPool pool;
    return pool;
}

const TSLanguage* grammar_of(std::size_t slot) {
    // The override wins; only slots 0 and 1 reach here, since slot_of gives no other.
    if (const auto& replaced = thread_pool().grammar_overrides[slot]) return *replaced;
    return slot == 0 ? tree_sitter_rust() : tree_sitter_python();
}

}  // namespace

std::optional<TsParser> make_ts_parser(Language language) {
    const std::optional<std::size_t> slot = slot_of(language);
    if (!slot) return std::nullopt;
    const TSLanguage* grammar = grammar_of(*slot);
    if (grammar == nullptr) return std::nullopt;
    TsParser parser(ts_parser_new());
    // ts_parser_set_language returns false when the runtime rejects the grammar; the half-made
    // parser is then dropped and no parser is returned.
    if (!parser || !ts_parser_set_language(parser.get(), grammar)) return std::nullopt;
    return parser;
}

TSParser* thread_parser(Language language) {
    const std::optional<std::size_t> slot = slot_of(language);
    if (!slot) return nullptr;
    std::optional<TsParser>& parser = thread_pool().parsers[*slot];
    // Built once per slot: if make_ts_parser fails, a grammarless parser takes the slot, so later
    // calls do not retry until use_grammar clears it.
    if (!parser) {
        parser = make_ts_parser(language);
        if (!parser) parser = TsParser(ts_parser_new());
    }
    return parser->get();
}

namespace ts_seam {

void use_grammar(Language language, const TSLanguage* grammar) {
    const std::optional<std::size_t> slot = slot_of(language);
    if (!slot) return;
    ParserPool& pool = thread_pool();
    // A null grammar clears the override, which brings back the linked grammar.
    pool.grammar_overrides[*slot] = grammar ? std::optional(grammar) : std::nullopt;
    // Dropping the pooled parser makes the next thread_parser call build one with the grammar just
    // set.
    pool.parsers[*slot].reset();
}

TSParser* pooled_parser(Language language) {
    return thread_parser(language);
}

}  // namespace ts_seam

bool DocumentTrees::holds(Language language) const {
    const std::optional<std::size_t> slot = slot_of(language);
    return slot && entries_[*slot].has_value();
}

std::optional<DocumentTrees::Entry>* DocumentTrees::entry(Language language) {
    const std::optional<std::size_t> slot = slot_of(language);
    return slot ? &entries_[*slot] : nullptr;
}

bool DocumentTrees::apply(Entry& entry, const TSInputEdit& edit) {
    // Rejects edits that run backwards or reach past the text the tree holds; with text_bytes 10,
    // an old_end_byte of 12 fails, and apply_pending_edits then drops the whole entry.
    const bool fits = edit.start_byte <= edit.old_end_byte && edit.start_byte <= edit.new_end_byte &&
                      edit.old_end_byte <= entry.text_bytes;
    if (!fits) return false;
    ts_tree_edit(entry.tree.get(), &edit);
    // Cannot underflow, because old_end_byte <= text_bytes was checked above; 100 bytes with bytes
    // 10..20 replaced by 5 gives 100 - 20 + 15 = 95.
    entry.text_bytes = entry.text_bytes - edit.old_end_byte + edit.new_end_byte;
    if (!entry.spans) return true;

    // The rows from the start to the old end become the rows from the start
    // to the new end, all of them edited.
    std::vector<std::size_t>& origin = entry.row_origin;
    // An empty row_origin stands for row i coming from row i, so it is filled with 0, 1, 2… only
    // on the first edit that needs it.
    if (origin.empty()) {
        origin.resize(entry.spans->size());
        std::iota(origin.begin(), origin.end(), std::size_t{0});
    }
    const std::size_t start = edit.start_point.row;
    const std::size_t old_end = edit.old_end_point.row;
    const std::size_t new_end = edit.new_end_point.row;
    // Rows out of order, or past the rows the spans know, make reuse impossible: the spans go, but
    // the edited tree is kept.
    if (old_end < start || new_end < start || old_end >= origin.size()) {
        entry.spans.reset();
        origin.clear();
        return true;
    }
    const auto first = origin.begin() + static_cast<std::ptrdiff_t>(start);
    // Origin [0,1,2,3,4] with rows 1..2 becoming rows 1..3 erases two entries, giving [0,3,4],
    // then inserts three kEdited entries, giving [0,E,E,E,3,4].
    origin.erase(first, first + static_cast<std::ptrdiff_t>(old_end - start + 1));
    origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(start), new_end - start + 1, kEdited);
    return true;
}

void apply_pending_edits(DocumentTrees& trees, std::span<const TSInputEdit> edits) {
    // Each entry takes every edit in order; the first edit that does not fit resets it, and the
    // break then skips the remaining edits for it.
    for (std::optional<DocumentTrees::Entry>& entry : trees.entries_) {
        for (const TSInputEdit& edit : edits) {
            if (!entry) break;
            if (!DocumentTrees::apply(*entry, edit)) entry.reset();
        }
    }
}

void invalidate_tree_cache(DocumentTrees& trees, Language language) {
    // With the entry gone, the next highlight with these trees parses from scratch.
    if (std::optional<DocumentTrees::Entry>* entry = trees.entry(language)) entry->reset();
}

}  // namespace vossmer::editor
