#pragma once
// The edits that can be undone and redone, bounded by a limit, with runs of
// typed characters merged into one entry.

#include <cstddef>
#include <memory>
#include <vector>

#include "vossmer-text-editor-core/buffer.hpp"
#include "vossmer-text-editor-core/cursor.hpp"
#include "vossmer-text-editor-core/ops.hpp"

namespace vossmer::editor {

// Whether the caller lets a delta merge into the previous entry.
enum class Coalesce : bool { no, yes };

// The carets of every cursor around one multi-cursor step, the primary first.
struct StepCarets {
    std::vector<Cursor> before;
    std::vector<Cursor> after;
    bool operator==(const StepCarets&) const = default;
};

// The two lists together never hold more than `limit` entries: push trims the
// undo list (the oldest entry goes in constant time) and empties the redo
// list; undo and redo only move one entry across.
class UndoStack {
  public:
    // Limit 256, room for 64 entries.
    UndoStack() : UndoStack(256, 64) {}
    // Limit `limit`, room for min(limit, 64) entries; a limit of 0 keeps nothing.
    static UndoStack with_capacity(std::size_t limit) { return UndoStack(limit, limit < 64 ? limit : 64); }

    void push(EditDelta delta);
    // Merges `delta` into the last entry when allowed, that entry is a pure
    // insertion not ending with LF, `delta` is a pure insertion without LF and
    // it starts where that entry's insertion ended; else push. No time window.
    void push_coalesce(EditDelta delta, Coalesce allow);
    // Pushes the deltas of one edit at several cursors, in the order they were
    // made, each an entry of its own that never merges; the entries share
    // `carets`, so the caller can undo and redo the step as one. Nothing for
    // no deltas.
    void push_step(std::vector<EditDelta> deltas, StepCarets carets);
    // False when there is nothing to undo; else the last entry reverted and
    // `cursor` set to its cursor_before.
    bool undo(Buffer& buffer, Cursor& cursor);
    // False when there is nothing to redo; else the last undone entry
    // performed again and `cursor` set to its cursor_after.
    bool redo(Buffer& buffer, Cursor& cursor);
    void clear();

    std::size_t limit() const { return limit_; }
    std::size_t undo_len() const { return undo_count_; }
    std::size_t redo_len() const { return redo_list_.size(); }
    // The undo list's entry `i`, oldest first; i < undo_len().
    const EditDelta& undo_entry(std::size_t i) const;
    // The redo list's entry `i`, the next to redo last; i < redo_len().
    const EditDelta& redo_entry(std::size_t i) const;
    // The step of the newest undo entry and of the next redo entry: the same
    // pointer for every entry of one step; null for an entry pushed alone or
    // when the list is empty.
    std::shared_ptr<const StepCarets> undo_step() const;
    std::shared_ptr<const StepCarets> redo_step() const;

  private:
    // One entry and the step it belongs to (null when pushed alone).
    struct Slot {
        EditDelta delta;
        std::shared_ptr<const StepCarets> step;
    };

    UndoStack(std::size_t limit, std::size_t room);
    Slot& slot(std::size_t i) { return undo_ring_[(undo_head_ + i) % undo_ring_.size()]; }
    void grow_ring();
    void push_slot(Slot entry);

    // The undo list as a ring: `undo_count_` entries from `undo_head_`.
    std::vector<Slot> undo_ring_;
    std::size_t undo_head_ = 0;
    std::size_t undo_count_ = 0;
    // Characters of the newest undo entry's insertion while a typing run
    // coalesces into it, so each key need not count the whole run again;
    // `unknown_chars` after any other change.
    static constexpr std::size_t unknown_chars = static_cast<std::size_t>(-1);
    std::size_t top_chars_ = unknown_chars;
    std::vector<Slot> redo_list_;
    std::size_t limit_ = 0;
};

}  // namespace vossmer::editor
