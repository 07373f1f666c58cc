#include "vossmer-text-editor-core/undo.hpp"

#include <algorithm>
#include <utility>

#include "suite-base/check.hpp"
#include "text_units.hpp"

namespace vossmer::editor {

UndoStack::UndoStack(std::size_t limit, std::size_t room) : limit_(limit) {
    undo_ring_.resize(room);
}

const EditDelta& UndoStack::undo_entry(std::size_t i) const {
    suite::check(i < undo_count_, "undo entry out of range");
    return undo_ring_[(undo_head_ + i) % undo_ring_.size()];
}

// Doubles the ring (up to the limit), the entries unwrapped to its front.
void UndoStack::grow_ring() {
    const std::size_t size = std::min(limit_, std::max<std::size_t>(undo_ring_.size() * 2, 8));
    std::vector<EditDelta> ring(size);
    for (std::size_t i = 0; i < undo_count_; ++i)
        ring[i] = std::move(slot(i));
    undo_ring_ = std::move(ring);
    undo_head_ = 0;
}

void UndoStack::push(EditDelta delta) {
    redo_list_.clear();
    if (limit_ == 0) return;
    if (undo_count_ == limit_) {
        // Full: the oldest entry's slot takes the new one.
        undo_ring_[undo_head_] = std::move(delta);
        undo_head_ = (undo_head_ + 1) % undo_ring_.size();
        return;
    }
    if (undo_count_ == undo_ring_.size()) grow_ring();
    slot(undo_count_) = std::move(delta);
    ++undo_count_;
}

void UndoStack::push_coalesce(EditDelta delta, Coalesce allow) {
    if (allow == Coalesce::no || undo_count_ == 0) return push(std::move(delta));
    EditDelta& last = slot(undo_count_ - 1);
    const bool last_types = last.removed.empty() && !last.inserted.empty() && !last.inserted.ends_with('\n');
    const bool delta_types =
        delta.removed.empty() && !delta.inserted.empty() && !delta.inserted.contains('\n');
    if (!last_types || !delta_types ||
        delta.pos != detail::add_sat(last.pos, detail::count_chars(last.inserted)))
        return push(std::move(delta));
    last.inserted += delta.inserted;
    last.cursor_after = delta.cursor_after;
    redo_list_.clear();
}

bool UndoStack::undo(Buffer& buffer, Cursor& cursor) {
    if (undo_count_ == 0) return false;
    EditDelta& last = slot(undo_count_ - 1);
    cursor = last.undo(buffer);
    redo_list_.push_back(std::move(last));
    --undo_count_;
    return true;
}

bool UndoStack::redo(Buffer& buffer, Cursor& cursor) {
    if (redo_list_.empty()) return false;
    cursor = redo_list_.back().apply(buffer);
    // Undone entries came from the undo list, so the ring has room for them.
    slot(undo_count_) = std::move(redo_list_.back());
    ++undo_count_;
    redo_list_.pop_back();
    return true;
}

void UndoStack::clear() {
    for (std::size_t i = 0; i < undo_count_; ++i)
        slot(i) = EditDelta{};
    undo_head_ = 0;
    undo_count_ = 0;
    redo_list_.clear();
}

}  // namespace vossmer::editor
