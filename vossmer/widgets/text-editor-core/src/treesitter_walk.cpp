// The parsed road: parse, walk the leaves of the syntax tree in document
// order, classify each and place its span on the rows it covers. With a
// document's tree only the rows that the edits and the reparse changed are
// walked again.

#include <vossmer-text-editor-core/treesitter.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <suite-base/utf8.hpp>

#include "highlight_lines.hpp"
#include "treesitter_pool.hpp"

namespace vossmer::editor {
namespace {

using Result = std::vector<LineSpans>;
using SharedResult = std::shared_ptr<const Result>;

// The runtime's offsets are 32-bit.
constexpr std::size_t kLongestText = std::numeric_limits<std::uint32_t>::max();

std::size_t char_step(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) < 0x80 ? 1 : suite::decode_utf8_at(text, at).length;
}

bool on_char_boundary(std::string_view text, std::size_t at) {
    return suite::is_utf8_boundary(text, at);
}

// The text's lines as `iterate_lines` splits them, which are the parser's rows,
// with their lengths in characters counted on demand and a running position
// that turns byte columns into character columns in one pass per row.
class Lines {
  public:
    explicit Lines(std::string_view text)
        : text_(text), views_(iterate_lines(text)), lengths_(views_.size(), kUnknown) {}

    std::size_t count() const { return views_.size(); }

    std::uint32_t start_byte(std::size_t row) const {
        return static_cast<std::uint32_t>(views_[row].data() - text_.data());
    }

    std::size_t length(std::size_t row) {
        if (lengths_[row] == kUnknown) lengths_[row] = count_chars(views_[row]);
        return lengths_[row];
    }

    // The characters of the row that start before `byte_column`; all of them
    // when it lies at or past the row's end. Cheap when asked in text order.
    std::size_t column(std::size_t row, std::size_t byte_column) {
        const std::string_view line = views_[row];
        const std::size_t target = std::min(byte_column, line.size());
        if (row != at_row_ || target < at_byte_) {
            at_row_ = row;
            at_byte_ = 0;
            at_chars_ = 0;
        }
        while (at_byte_ < target) {
            at_byte_ += char_step(line, at_byte_);
            ++at_chars_;
        }
        return at_chars_;
    }

  private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view text_;
    std::vector<std::string_view> views_;
    std::vector<std::size_t> lengths_;
    std::size_t at_row_ = kUnknown;
    std::size_t at_byte_ = 0;
    std::size_t at_chars_ = 0;
};

// The rows a walk recomputes: sorted, disjoint, inclusive ranges, and a flag
// per row of the text.
struct Rows {
    struct Range {
        std::size_t first = 0;
        std::size_t last = 0;
    };
    std::vector<Range> ranges;
    std::vector<bool> marked;

    static Rows all(std::size_t count) { return {{{0, count - 1}}, std::vector<bool>(count, true)}; }

    // From single rows and ranges in any order; rows past `count` are left out.
    static Rows merged(std::vector<Range> wanted, std::size_t count) {
        std::ranges::sort(wanted, {}, &Range::first);
        Rows rows{{}, std::vector<bool>(count, false)};
        for (Range range : wanted) {
            if (range.first >= count) break;
            range.last = std::min(range.last, count - 1);
            if (!rows.ranges.empty() && range.first <= rows.ranges.back().last + 1)
                rows.ranges.back().last = std::max(rows.ranges.back().last, range.last);
            else
                rows.ranges.push_back(range);
            std::fill(rows.marked.begin() + static_cast<std::ptrdiff_t>(range.first),
                      rows.marked.begin() + static_cast<std::ptrdiff_t>(range.last + 1), true);
        }
        return rows;
    }
};

// The classified leaves' spans, gathered for the marked rows. Leaves come in
// text order, so the spans arrive row after row.
class Collector {
  public:
    Collector(std::string_view text, Lines& lines, const Rows& rows, KindFn kind)
        : text_(text), lines_(lines), rows_(rows), kind_(kind) {}

    // Classifies one leaf and places its span on the marked rows it covers.
    void leaf(TSNode node, std::string_view kind, std::string_view parent, const char* field) {
        const std::size_t start = ts_node_start_byte(node);
        const std::size_t end = ts_node_end_byte(node);
        const bool on_boundaries =
            start <= end && on_char_boundary(text_, start) && on_char_boundary(text_, end);
        const std::string_view leaf_text =
            on_boundaries ? text_.substr(start, end - start) : std::string_view{};
        const std::optional<std::string_view> field_name =
            field ? std::optional<std::string_view>(field) : std::nullopt;
        const std::optional<SpanKind> span_kind = kind_(kind, parent, field_name, leaf_text);
        if (span_kind) place(ts_node_start_point(node), ts_node_end_point(node), *span_kind);
    }

    // The marked rows' spans, sorted (walk order kept among equal starts) and
    // completed.
    void finish_into(Result& result) {
        if (!std::ranges::is_sorted(placed_, {}, &Placed::row))
            std::ranges::stable_sort(placed_, {}, &Placed::row);
        std::vector<Span> spans;
        auto next = placed_.begin();
        for (const Rows::Range& range : rows_.ranges) {
            for (std::size_t row = range.first; row <= range.last; ++row) {
                spans.clear();
                while (next != placed_.end() && next->row < row)
                    ++next;
                for (; next != placed_.end() && next->row == row; ++next)
                    spans.push_back(next->span);
                if (!std::ranges::is_sorted(spans, {}, &Span::start))
                    std::ranges::stable_sort(spans, {}, &Span::start);
                fill_gaps_into(spans, lines_.length(row), result[row]);
            }
        }
    }

  private:
    void place(TSPoint from, TSPoint to, SpanKind kind) {
        const std::size_t first = from.row;
        const std::size_t last = std::min<std::size_t>(to.row, lines_.count() - 1);
        if (first == to.row) {
            if (first >= lines_.count() || !rows_.marked[first]) return;
            // The start first: the running column only moves forwards.
            const std::size_t start = lines_.column(first, from.column);
            add(first, start, lines_.column(first, to.column), kind);
            return;
        }
        for (std::size_t row = first; row <= last; ++row) {
            if (!rows_.marked[row]) continue;
            const std::size_t start = row == first ? lines_.column(row, from.column) : 0;
            const std::size_t end = row == to.row ? lines_.column(row, to.column) : lines_.length(row);
            add(row, start, end, kind);
        }
    }

    void add(std::size_t row, std::size_t start, std::size_t end, SpanKind kind) {
        placed_.push_back({row, {start, end, kind}});
    }

    struct Placed {
        std::size_t row;
        Span span;
    };

    std::string_view text_;
    Lines& lines_;
    const Rows& rows_;
    KindFn kind_;
    std::vector<Placed> placed_;
};

// Frees a tree cursor at scope exit.
struct CursorOwner {
    TSTreeCursor cursor;
    explicit CursorOwner(TSNode root) : cursor(ts_tree_cursor_new(root)) {}
    ~CursorOwner() { ts_tree_cursor_delete(&cursor); }
    CursorOwner(const CursorOwner&) = delete;
    CursorOwner& operator=(const CursorOwner&) = delete;
};

// Depth first in document order, children first to last, from the root (whose
// parent kind is "" and which has no field); the subtrees that cover none of
// the marked rows are skipped. The explicit stack holds the kinds of the
// current node's ancestors.
//
// Children are entered, and runs of siblings before the marked rows skipped,
// at the first child that reaches past the start of the next marked row: the
// runtime finds it without stepping through the siblings before it. What
// this passes over ends at or before that row's first byte, so it places
// nothing on a marked row but empty spans, which leave no trace after the
// gaps are filled.
void walk(TSNode root, const Rows& rows, const Lines& lines, Collector& out) {
    CursorOwner owner(root);
    TSTreeCursor& cursor = owner.cursor;
    std::vector<const char*> parents;
    std::size_t next_range = 0;
    const auto enter_child_at_marked_rows = [&] {
        const std::uint32_t from = lines.start_byte(rows.ranges[next_range].first);
        return ts_tree_cursor_goto_first_child_for_byte(&cursor, from) >= 0;
    };
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        const std::size_t first_row = ts_node_start_point(node).row;
        while (next_range < rows.ranges.size() && rows.ranges[next_range].last < first_row)
            ++next_range;
        if (next_range == rows.ranges.size()) return;
        if (ts_node_end_point(node).row >= rows.ranges[next_range].first) {
            const char* kind = ts_node_type(node);
            if (ts_node_child_count(node) == 0) {
                out.leaf(node, kind, parents.empty() ? "" : parents.back(),
                         ts_tree_cursor_current_field_name(&cursor));
            } else if (enter_child_at_marked_rows()) {
                parents.push_back(kind);
                continue;
            }
        } else if (!parents.empty()) {
            // Before the marked rows: skip to them from the parent.
            ts_tree_cursor_goto_parent(&cursor);
            if (enter_child_at_marked_rows()) continue;
            parents.pop_back();
        }
        while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
            if (!ts_tree_cursor_goto_parent(&cursor)) return;
            parents.pop_back();
        }
    }
}

// Every row's spans from a whole walk of the tree.
Result walk_all(std::string_view text, Lines& lines, TSTree* tree, KindFn kind) {
    const Rows rows = Rows::all(lines.count());
    Collector collector(text, lines, rows, kind);
    walk(ts_tree_root_node(tree), rows, lines, collector);
    Result result(lines.count());
    collector.finish_into(result);
    return result;
}

// One child of a node as the comparison of two trees reads it.
struct Child {
    TSNode node;
    const char* field;
};

std::vector<Child> children_of(TSNode node) {
    std::vector<Child> children;
    CursorOwner owner(node);
    TSTreeCursor& cursor = owner.cursor;
    if (!ts_tree_cursor_goto_first_child(&cursor)) return children;
    do {
        // The field matters for leaves only, and costs a lookup.
        const TSNode child = ts_tree_cursor_current_node(&cursor);
        const bool leaf = ts_node_child_count(child) == 0;
        children.push_back({child, leaf ? ts_tree_cursor_current_field_name(&cursor) : nullptr});
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
    return children;
}

Rows::Range rows_of(TSNode node) {
    return {ts_node_start_point(node).row, ts_node_end_point(node).row};
}

// Whether the new child is the old one, kept by the reparse: same kind at the
// same place, untouched by the edits, and for a leaf under the same field. A
// node holding a syntax error is never taken as kept whole: error recovery
// may read the same bytes into other children of the same kind, so such
// nodes are compared child by child.
bool same_child(const Child& old, const Child& fresh) {
    if (ts_node_symbol(old.node) != ts_node_symbol(fresh.node) ||
        ts_node_end_byte(old.node) != ts_node_end_byte(fresh.node) || ts_node_has_changes(old.node))
        return false;
    if (ts_node_child_count(fresh.node) > 0)
        return !ts_node_has_error(old.node) && !ts_node_has_error(fresh.node);
    const std::string_view old_field = old.field ? old.field : "";
    const std::string_view new_field = fresh.field ? fresh.field : "";
    return old_field == new_field;
}

// The rows whose leaves differ between the old tree, edited to the new text's
// places, and the new tree: both are compared from the root down, children
// paired by where they start; a pair that is the same node is skipped whole, a
// pair of one kind that the edits touched is compared child by child, and
// every other child (on either side) marks the rows it covers.
std::vector<Rows::Range> changed_rows(TSTree* old_tree, TSTree* new_tree) {
    std::vector<Rows::Range> rows;
    std::vector<std::pair<TSNode, TSNode>> pending{
        {ts_tree_root_node(old_tree), ts_tree_root_node(new_tree)}};
    if (ts_node_symbol(pending[0].first) != ts_node_symbol(pending[0].second)) {
        rows.push_back(rows_of(pending[0].first));
        rows.push_back(rows_of(pending[0].second));
        return rows;
    }
    while (!pending.empty()) {
        const auto [old_node, new_node] = pending.back();
        pending.pop_back();
        const std::vector<Child> old_children = children_of(old_node);
        const std::vector<Child> new_children = children_of(new_node);
        if (old_children.empty() || new_children.empty()) {
            rows.push_back(rows_of(old_node));
            rows.push_back(rows_of(new_node));
            continue;
        }
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < old_children.size() || j < new_children.size()) {
            const std::uint32_t old_start = i < old_children.size()
                                                ? ts_node_start_byte(old_children[i].node)
                                                : std::numeric_limits<std::uint32_t>::max();
            const std::uint32_t new_start = j < new_children.size()
                                                ? ts_node_start_byte(new_children[j].node)
                                                : std::numeric_limits<std::uint32_t>::max();
            if (i < old_children.size() && (j == new_children.size() || old_start < new_start)) {
                rows.push_back(rows_of(old_children[i++].node));
                continue;
            }
            if (i == old_children.size() || new_start < old_start) {
                rows.push_back(rows_of(new_children[j++].node));
                continue;
            }
            const Child& old = old_children[i++];
            const Child& fresh = new_children[j++];
            if (same_child(old, fresh)) continue;
            const bool both_inner = ts_node_child_count(old.node) > 0 && ts_node_child_count(fresh.node) > 0;
            if (both_inner && ts_node_symbol(old.node) == ts_node_symbol(fresh.node)) {
                pending.push_back({old.node, fresh.node});
                continue;
            }
            rows.push_back(rows_of(old.node));
            rows.push_back(rows_of(fresh.node));
        }
    }
    return rows;
}

// Marks the error nodes of `tree` (and the places of missing ones) as edited
// without changing its text. The runtime reuses the nodes that error recovery
// made around them as they were, where a parse from scratch may read the same
// bytes differently once an edit elsewhere (a closing quote, say) changed
// what they mean; reparsing those ranges keeps the incremental tree equal to
// a fresh one.
void reopen_errors(TSTree* tree) {
    constexpr TSSymbol kErrorSymbol = static_cast<TSSymbol>(-1);
    const TSNode root = ts_tree_root_node(tree);
    if (!ts_node_has_error(root)) return;
    std::vector<TSInputEdit> reopened;
    CursorOwner owner(root);
    TSTreeCursor& cursor = owner.cursor;
    for (;;) {
        const TSNode node = ts_tree_cursor_current_node(&cursor);
        if (ts_node_symbol(node) == kErrorSymbol || ts_node_is_missing(node)) {
            const std::uint32_t end = ts_node_end_byte(node);
            const TSPoint end_point = ts_node_end_point(node);
            reopened.push_back(
                {ts_node_start_byte(node), end, end, ts_node_start_point(node), end_point, end_point});
        } else if (ts_node_has_error(node) && ts_tree_cursor_goto_first_child(&cursor)) {
            continue;
        }
        while (!ts_tree_cursor_goto_next_sibling(&cursor))
            if (!ts_tree_cursor_goto_parent(&cursor)) {
                for (const TSInputEdit& edit : reopened)
                    ts_tree_edit(tree, &edit);
                return;
            }
    }
}

// The parse of `text`, with `old_tree` when given; none when the parse fails,
// after which the parser is reset so that the next parse starts afresh.
TsTree parse(TSParser* parser, TSTree* old_tree, std::string_view text) {
    TSTree* tree =
        ts_parser_parse_string(parser, old_tree, text.data(), static_cast<std::uint32_t>(text.size()));
    if (tree == nullptr) ts_parser_reset(parser);
    return TsTree(tree);
}

}  // namespace

// The road with a document's trees.
struct TreeRoad {
    using Entry = DocumentTrees::Entry;

    // The rows of `text` that the edits since the last highlight touched or
    // the reparse changed, or none when the last spans cannot be reused.
    static std::optional<Rows> rows_to_walk(const Entry& old, KindFn kind, TSTree* fresh,
                                            std::size_t line_count) {
        if (!old.spans || old.kind != kind) return std::nullopt;
        // Error recovery leaves trees whose edited places and kept nodes
        // cannot be compared reliably: those are walked whole.
        if (ts_node_has_error(ts_tree_root_node(old.tree.get())) ||
            ts_node_has_error(ts_tree_root_node(fresh)))
            return std::nullopt;
        const std::size_t known_rows = old.row_origin.empty() ? old.spans->size() : old.row_origin.size();
        if (known_rows != line_count) return std::nullopt;
        std::vector<Rows::Range> wanted = changed_rows(old.tree.get(), fresh);
        for (std::size_t row = 0; row < old.row_origin.size(); ++row)
            if (old.row_origin[row] == DocumentTrees::kEdited) wanted.push_back({row, row});
        return Rows::merged(std::move(wanted), line_count);
    }

    // The walked rows' new spans and every other row's spans from the last
    // highlight, moved to where its line is now.
    static Result reuse(const Entry& old, std::string_view text, Lines& lines, const Rows& rows,
                        TSTree* fresh, KindFn kind) {
        Collector collector(text, lines, rows, kind);
        walk(ts_tree_root_node(fresh), rows, lines, collector);
        Result result(lines.count());
        for (std::size_t row = 0; row < result.size(); ++row) {
            if (rows.marked[row]) continue;
            const std::size_t from = old.row_origin.empty() ? row : old.row_origin[row];
            result[row] = (*old.spans)[from];
        }
        collector.finish_into(result);
        return result;
    }

    static SharedResult highlight(Language language, std::string_view text, KindFn kind,
                                  DocumentTrees& trees) {
        std::optional<Entry>* slot = trees.entry(language);
        TSParser* parser = thread_parser(language);
        if (slot == nullptr || parser == nullptr) return std::make_shared<const Result>(plain_lines(text));
        if (text.size() > kLongestText) {
            slot->reset();
            return std::make_shared<const Result>(plain_lines(text));
        }
        // A tree out of step with the text (a change that bypassed the edit
        // records) would make the incremental parse wrong.
        if (*slot && (*slot)->text_bytes != text.size()) slot->reset();

        if (*slot) reopen_errors((*slot)->tree.get());
        TsTree fresh = parse(parser, *slot ? (*slot)->tree.get() : nullptr, text);
        if (!fresh) return std::make_shared<const Result>(plain_lines(text));

        Lines lines(text);
        std::optional<Rows> rows;
        if (*slot) rows = rows_to_walk(**slot, kind, fresh.get(), lines.count());
        SharedResult spans =
            std::make_shared<const Result>(rows ? reuse(**slot, text, lines, *rows, fresh.get(), kind)
                                                : walk_all(text, lines, fresh.get(), kind));
        *slot = Entry{.tree = std::move(fresh),
                      .text_bytes = text.size(),
                      .spans = spans,
                      .kind = kind,
                      .row_origin = {}};
        return spans;
    }
};

std::vector<LineSpans> highlight_treesitter(Language language, std::string_view text, KindFn kind) {
    TSParser* parser = thread_parser(language);
    if (parser == nullptr || text.size() > kLongestText || !parser_can_take(language, text))
        return plain_lines(text);
    const TsTree tree = parse(parser, nullptr, text);
    if (!tree) return plain_lines(text);
    Lines lines(text);
    return walk_all(text, lines, tree.get(), kind);
}

std::shared_ptr<const std::vector<LineSpans>> highlight_treesitter(Language language, std::string_view text,
                                                                   KindFn kind, DocumentTrees& trees) {
    if (!parser_can_take(language, text)) {
        invalidate_tree_cache(trees, language);
        return std::make_shared<const Result>(plain_lines(text));
    }
    return TreeRoad::highlight(language, text, kind, trees);
}

std::shared_ptr<const std::vector<LineSpans>> highlight_taken(Language language, std::string_view text,
                                                              KindFn kind, DocumentTrees& trees) {
    return TreeRoad::highlight(language, text, kind, trees);
}

}  // namespace vossmer::editor
