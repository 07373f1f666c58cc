// Edits and moves at every cursor. Edits run from the end of the text towards
// its start; after each one the other cursors at or after its end move by its
// change in length. Positions are kept as character offsets, which edits
// elsewhere cannot invalidate the way they can a (line, column) pair (a lone
// CR joined to an LF merges two lines), and converted to lines and columns
// just before each cursor's edit and once at the end: cursors already edited
// take the shift of later edits through one running sum, cursors not yet
// edited through range additions, and only an edit that ends past a cursor
// already edited or past an anchor (overlapping selections) shifts cursors one
// by one. Carets are told apart by offset: (line, length) after a lone CR and
// (line + 1, 0) are one caret.

#include "vossmer-text-editor/state.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "suite-base/utf8.hpp"

namespace vossmer::editor {

namespace {

using Signed = long long;
constexpr Signed kNone = -1;

// One cursor of a multi-cursor edit.
struct Entry {
    Cursor* cursor = nullptr;
    Signed caret = 0;
    Signed anchor = kNone;
};

// A cursor already edited: its offsets less the running shift at the time.
struct Done {
    Cursor* cursor = nullptr;
    Signed caret = 0;
    Signed anchor = 0;
    bool has_anchor = false;
};

Signed shift_if_after(Signed offset, Signed old_end, Signed change) {
    return offset != kNone && offset >= old_end ? offset + change : offset;
}

// Shifts owed to the carets of cursors not yet edited: additions to runs of
// entries, kept as a Fenwick tree of differences.
class CaretShifts {
  public:
    explicit CaretShifts(std::size_t count) : tree_(count + 1, 0) {}

    // Adds `change` to entries [from, to).
    void add(std::size_t from, std::size_t to, Signed change) {
        point(from, change);
        point(to, -change);
    }
    // The shift owed to entry `i`.
    Signed at(std::size_t i) const {
        Signed sum = 0;
        for (std::size_t k = i + 1; k > 0; k -= k & (~k + 1))
            sum += tree_[k - 1];
        return sum;
    }

  private:
    void point(std::size_t i, Signed change) {
        for (std::size_t k = i + 1; k <= tree_.size(); k += k & (~k + 1))
            tree_[k - 1] += change;
    }
    std::vector<Signed> tree_;
};

// After an edit ending at `old_end`: the entries from `first` on whose carets
// are at or after it, a run at the front since carets descend, move by
// `change`.
void shift_pending_carets(const std::vector<Entry>& entries, CaretShifts& pending, std::size_t first,
                          Signed old_end, Signed change) {
    std::size_t low = first;
    std::size_t high = entries.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (entries[mid].caret + pending.at(mid) >= old_end)
            low = mid + 1;
        else
            high = mid;
    }
    if (low > first) pending.add(first, low, change);
}

}  // namespace

bool EditorState::apply_edit_all(EditFn edit, std::string_view text, Coalesce coalesce) {
    dedupe_cursors();
    if (extra_cursors.empty()) {
        std::optional<EditDelta> delta = edit(*this, cursor, text);
        if (!delta) return false;
        queue_input_edit(*delta);
        undo.push_coalesce(std::move(*delta), coalesce);
        return true;
    }

    // 1. One entry per distinct caret, the primary first; 2. largest offset
    // first.
    StepCarets carets{.before = all_cursors(), .after = {}};
    std::vector<EditDelta> step;
    step.reserve(extra_cursors.size() + 1);
    std::vector<Entry> entries;
    entries.reserve(extra_cursors.size() + 1);
    const auto entry_of = [&](Cursor& c) {
        return Entry{.cursor = &c,
                     .caret = static_cast<Signed>(buffer.pos_to_offset(c.caret())),
                     .anchor = c.anchor ? static_cast<Signed>(buffer.pos_to_offset(*c.anchor)) : kNone};
    };
    entries.push_back(entry_of(cursor));
    for (Cursor& extra : extra_cursors)
        entries.push_back(entry_of(extra));
    std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) { return a.caret > b.caret; });

    // Cursors not yet edited lie at or before the current one, so an edit
    // reaches their carets only as a run at the front of the rest, which takes
    // one range addition. Anchors lie anywhere: the largest one from i on
    // tells whether an edit reaches any.
    CaretShifts pending(entries.size());
    std::vector<Signed> anchor_reach(entries.size() + 1, kNone);
    const auto compute_anchor_reach = [&](std::size_t from) {
        for (std::size_t i = entries.size(); i-- > from;)
            anchor_reach[i] = std::max(anchor_reach[i + 1], entries[i].anchor);
    };
    compute_anchor_reach(0);

    std::vector<Done> done;
    done.reserve(entries.size());
    Signed running = 0;
    Signed lowest_done = std::numeric_limits<Signed>::max();  // less `running`
    bool any = false;

    // 3. Each cursor's edit, then the shift of every other cursor after it.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        Cursor& target = *entry.cursor;
        entry.caret += pending.at(i);
        const Position at = buffer.offset_to_pos(static_cast<std::size_t>(entry.caret));
        if (at != target.caret()) {
            target.line = at.line;
            target.col = at.col;
            target.preferred_col = at.col;
        }
        if (entry.anchor != kNone)
            target.anchor = buffer.offset_to_pos(static_cast<std::size_t>(entry.anchor));
        if (std::optional<EditDelta> delta = edit(*this, target, text)) {
            any = true;
            const auto removed = static_cast<Signed>(suite::utf8_char_count(delta->removed));
            const auto change = static_cast<Signed>(suite::utf8_char_count(delta->inserted)) - removed;
            const Signed old_end = static_cast<Signed>(delta->pos) + removed;
            queue_input_edit(*delta);
            step.push_back(std::move(*delta));
            if (change != 0) {
                if (done.empty() || lowest_done + running >= old_end) {
                    running += change;
                } else {
                    lowest_done = std::numeric_limits<Signed>::max();
                    for (Done& d : done) {
                        d.caret = shift_if_after(d.caret + running, old_end, change) - running - change;
                        if (d.has_anchor)
                            d.anchor = shift_if_after(d.anchor + running, old_end, change) - running - change;
                        lowest_done = std::min({lowest_done, d.caret, d.has_anchor ? d.anchor : d.caret});
                    }
                    running += change;
                }
                shift_pending_carets(entries, pending, i + 1, old_end, change);
                if (i + 1 < entries.size() && anchor_reach[i + 1] >= old_end) {
                    for (std::size_t j = i + 1; j < entries.size(); ++j) {
                        Entry& later = entries[j];
                        later.anchor = shift_if_after(later.anchor, old_end, change);
                    }
                    compute_anchor_reach(i + 1);
                }
            }
        }
        const auto caret = static_cast<Signed>(buffer.pos_to_offset(target.caret()));
        const Signed anchor =
            target.anchor ? static_cast<Signed>(buffer.pos_to_offset(*target.anchor)) : kNone;
        done.push_back({.cursor = &target,
                        .caret = caret - running,
                        .anchor = anchor - running,
                        .has_anchor = anchor != kNone});
        lowest_done =
            std::min({lowest_done, caret - running, anchor == kNone ? caret - running : anchor - running});
    }

    // Back to lines and columns, once, from the offsets: an unchanged offset
    // may still sit on another line now.
    for (const Done& d : done) {
        Cursor& target = *d.cursor;
        const Position at = buffer.offset_to_pos(static_cast<std::size_t>(d.caret + running));
        if (at != target.caret()) {
            target.line = at.line;
            target.col = at.col;
            target.preferred_col = at.col;
        }
        if (d.has_anchor) target.anchor = buffer.offset_to_pos(static_cast<std::size_t>(d.anchor + running));
    }
    dedupe_cursors();
    carets.after = all_cursors();
    undo.push_step(std::move(step), std::move(carets));
    return any;
}

bool EditorState::apply_edit_all_co(std::string_view text, Coalesce coalesce) {
    return apply_edit_all(
        [](EditorState& state, Cursor& c, std::string_view t) -> std::optional<EditDelta> {
            return replace_selection(state.buffer, c, t);
        },
        text, coalesce);
}

void EditorState::apply_move_all(MoveFn move, Extend extend) {
    move(*this, cursor, extend);
    for (Cursor& extra : extra_cursors)
        move(*this, extra, extend);
    dedupe_cursors();
}

void EditorState::insert_pair(char32_t open, char32_t close) {
    const std::size_t offset = buffer.pos_to_offset(cursor.caret());
    std::string pair;
    suite::append_utf8(pair, open);
    suite::append_utf8(pair, close);
    const auto extras = extra_offsets();
    const Cursor before = cursor;
    buffer.insert(offset, pair);
    const Position caret = buffer.offset_to_pos(offset + 1);
    cursor = Cursor{.anchor = std::nullopt, .line = caret.line, .col = caret.col, .preferred_col = caret.col};
    EditDelta delta{
        .cursor_before = before, .cursor_after = cursor, .removed = {}, .inserted = pair, .pos = offset};
    queue_input_edit(delta);
    shift_extras(delta, extras);
    undo.push_coalesce(std::move(delta), Coalesce::no);
}

void EditorState::dedupe_cursors() {
    if (extra_cursors.empty()) return;
    std::set<std::size_t> seen{buffer.pos_to_offset(cursor.caret())};
    std::erase_if(extra_cursors,
                  [&](const Cursor& c) { return !seen.insert(buffer.pos_to_offset(c.caret())).second; });
}

void EditorState::add_cursor_at(std::size_t line, std::size_t col) {
    const std::size_t at_line = std::min(line, line_count() - 1);
    const Position at{at_line, std::min(col, buffer.line_len_chars(at_line))};
    const std::size_t offset = buffer.pos_to_offset(at);
    // Two places name one offset only on one line or neighbouring ones (the
    // end of one and the start of the next), columns and lines clamped.
    const auto taken = [&](const Cursor& c) {
        if (c.caret() == at) return true;
        const bool near = (c.line <= at.line + 1 && at.line <= c.line + 1) || c.line >= line_count();
        return near && buffer.pos_to_offset(c.caret()) == offset;
    };
    if (taken(cursor) || std::ranges::any_of(extra_cursors, taken)) return;
    extra_cursors.push_back(
        Cursor{.anchor = std::nullopt, .line = at.line, .col = at.col, .preferred_col = at.col});
}

void EditorState::select_all() {
    extra_cursors.clear();
    const std::size_t last = line_count() - 1;
    const std::size_t col = buffer.line_len_chars(last);
    cursor = Cursor{.anchor = Position{0, 0}, .line = last, .col = col, .preferred_col = col};
}

}  // namespace vossmer::editor
