/*
 * Keeps an edit history: undo entries sit in a ring of Slot values that grows up to limit_, and
 * redo entries sit in a vector. Adding an entry clears the redo list. undo reverts the newest ring
 * entry and moves it onto the redo list. redo reapplies that entry and moves it back. top_chars_
 * caches the character count of the newest entry's inserted text, and it is reset whenever that
 * entry changes by anything other than coalescing.
 */
#include "vossmer-text-editor-core/undo.hpp"

#include <algorithm>
#include <utility>

#include "suite-base/check.hpp"
#include "text_units.hpp"

namespace vossmer::editor {

UndoStack::UndoStack(std::size_t limit, std::size_t room) : limit_(limit) {
    undo_ring_.resize(room);
}

// Index 0 is the oldest entry, because undo_head_ marks the oldest slot and the index wraps around
// the ring.
const EditDelta& UndoStack::undo_entry(std::size_t i) const {
    suite::check(i < undo_count_, "undo entry out of range");
    return undo_ring_[(undo_head_ + i) % undo_ring_.size()].delta;
}

const EditDelta& UndoStack::redo_entry(std::size_t i) const {
    suite::check(i < redo_list_.size(), "redo entry out of range");
    return redo_list_[i].delta;
}

std::shared_ptr<const StepCarets> UndoStack::undo_step() const {
    if (undo_count_ == 0) return nullptr;
    return undo_ring_[(undo_head_ + undo_count_ - 1) % undo_ring_.size()].step;
}

std::shared_ptr<const StepCarets> UndoStack::redo_step() const {
    return redo_list_.empty() ? nullptr : redo_list_.back().step;
}

// Doubles the ring (up to the limit), the entries unwrapped to its front.
void UndoStack::grow_ring() {
    // From an empty ring the size becomes 8. With limit_ 10, a ring of 8 becomes 10 rather than
    // 16.
    const std::size_t size = std::min(limit_, std::max<std::size_t>(undo_ring_.size() * 2, 8));
    std::vector<Slot> ring(size);
    for (std::size_t i = 0; i < undo_count_; ++i)
        ring[i] = std::move(slot(i));
    undo_ring_ = std::move(ring);
    undo_head_ = 0;
}

void UndoStack::push(EditDelta delta) {
    redo_list_.clear();
    top_chars_ = unknown_chars;
    push_slot({std::move(delta), nullptr});
}

void UndoStack::push_step(std::vector<EditDelta> deltas, StepCarets carets) {
    if (deltas.empty()) return;
    redo_list_.clear();
    top_chars_ = unknown_chars;
    const auto step = std::make_shared<const StepCarets>(std::move(carets));
    for (EditDelta& delta : deltas)
        push_slot({std::move(delta), step});
}

void UndoStack::push_slot(Slot entry) {
    if (limit_ == 0) return;
    if (undo_count_ == limit_) {
        // Full: the oldest entry's slot takes the new one.
        undo_ring_[undo_head_] = std::move(entry);
        // With the ring limit_ slots long, the old head is also the slot after the newest, so
        // moving the head on makes the new entry the top.
        undo_head_ = (undo_head_ + 1) % undo_ring_.size();
        return;
    }
    if (undo_count_ == undo_ring_.size()) grow_ring();
    slot(undo_count_) = std::move(entry);
    ++undo_count_;
}

// Example: a top entry at pos 10 inserting "ab" (2 chars) absorbs a delta at 12 inserting "c",
// giving "abc" and top_chars_ 3. A delta at 11, or one holding '\n', becomes its own entry.
void UndoStack::push_coalesce(EditDelta delta, Coalesce allow) {
    if (allow == Coalesce::no || undo_count_ == 0) return push(std::move(delta));
    Slot& top = slot(undo_count_ - 1);
    // Entries of a step share one caret record, so typing is never merged into them.
    if (top.step) return push(std::move(delta));
    EditDelta& last = top.delta;
    const bool last_types = last.removed.empty() && !last.inserted.empty() && !last.inserted.ends_with('\n');
    const bool delta_types =
        delta.removed.empty() && !delta.inserted.empty() && !delta.inserted.contains('\n');
    if (!last_types || !delta_types) return push(std::move(delta));
    if (top_chars_ == unknown_chars) top_chars_ = detail::count_chars(last.inserted);
    if (delta.pos != detail::add_sat(last.pos, top_chars_)) return push(std::move(delta));
    top_chars_ = detail::add_sat(top_chars_, detail::count_chars(delta.inserted));
    last.inserted += delta.inserted;
    last.cursor_after = delta.cursor_after;
    redo_list_.clear();
}

bool UndoStack::undo(Buffer& buffer, Cursor& cursor) {
    if (undo_count_ == 0) return false;
    top_chars_ = unknown_chars;
    Slot& last = slot(undo_count_ - 1);
    cursor = last.delta.undo(buffer);
    redo_list_.push_back(std::move(last));
    --undo_count_;
    return true;
}

bool UndoStack::redo(Buffer& buffer, Cursor& cursor) {
    if (redo_list_.empty()) return false;
    top_chars_ = unknown_chars;
    cursor = redo_list_.back().delta.apply(buffer);
    // Undone entries came from the undo list, so the ring has room for them.
    slot(undo_count_) = std::move(redo_list_.back());
    ++undo_count_;
    redo_list_.pop_back();
    return true;
}

void UndoStack::clear() {
    top_chars_ = unknown_chars;
    // Resetting each slot releases its texts and its share of any step record; the ring keeps its
    // size for later pushes.
    for (std::size_t i = 0; i < undo_count_; ++i)
        slot(i) = Slot{};
    undo_head_ = 0;
    undo_count_ = 0;
    redo_list_.clear();
}

}  // namespace vossmer::editor
