#pragma once
// The bridge between mounted nodes and the layout engine: a pass over the
// engine's tree from a root at the window size, and the absolute rects of the
// result in a map every later stage looks up by layout node id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vossmer-layout/tree.hpp>

#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/rect.hpp"

namespace vossmer::compositor {

// An edit of the layout tree that the engine refused.
struct LayoutError {
    enum class Kind : std::uint8_t { Engine };
    Kind kind = Kind::Engine;
    std::string message;  // the engine's text

    [[nodiscard]] static LayoutError engine(layout::TreeError error);
    // "vossmer-layout: " and the message.
    std::string display() const;
    // The variant and the message, for logs.
    std::string debug() const;
};

// Absolute rects by layout node id. The map is open: the memo pass adds rects
// under ids of its own (counting down from the largest 64-bit value).
class ComputedLayout {
  public:
    IdMap<Rect> rects;

    // The node's rect, or nothing for an id that was not laid out into this map.
    std::optional<Rect> get(layout::NodeId id) const {
        if (const Rect* r = rects.find(id.raw())) return *r;
        return std::nullopt;
    }
    // Starts loading where `get(id)` will look, for walks over many nodes.
    void prefetch(layout::NodeId id) const { rects.prefetch(id.raw()); }
    // Empties the map for the next pass, first shrinking storage that has grown
    // far beyond its contents.
    void limpiar() { rects.limpiar(); }

    // Stores the node's rect and notes where the map keeps it, so `find` can
    // go straight there.
    void place(layout::NodeId id, const Rect& rect) {
        const Rect& stored = rects.insert_or_assign(id.raw(), rect);
        if (id.slot() >= bucket_by_slot_.size())
            bucket_by_slot_.resize(std::size_t{id.slot()} + 1, kNoBucket);
        bucket_by_slot_[id.slot()] = static_cast<std::uint32_t>(rects.bucket_of(stored));
    }
    // The node's rect in the map, or null: `get` without a copy, and without
    // hashing the id when `place` stored it and the map has not moved it since
    // (a note checked against the map, so edits of `rects` never mislead it).
    const Rect* find(layout::NodeId id) const {
        if (const Rect* r = rects.find_at(noted_bucket(id), id.raw())) return r;
        return rects.find(id.raw());
    }
    // Starts loading where `find(id)` will look first.
    void prefetch_found(layout::NodeId id) const { rects.prefetch_at(noted_bucket(id)); }

    // `find` and `prefetch_found` for a walk over many nodes, through plain
    // copies of the storage pointers that the walk keeps in registers. Valid
    // while the layout is not changed.
    class Finder {
      public:
        const Rect* find(layout::NodeId id) const {
            if (id.slot() < note_count_)
                if (const Rect* r = reader_.find_at(notes_[id.slot()], id.raw())) [[likely]]
                    return r;
            return layout_->find_in_map(id);
        }
        void prefetch(layout::NodeId id) const {
            if (id.slot() < note_count_) reader_.prefetch_at(notes_[id.slot()]);
        }

      private:
        friend class ComputedLayout;
        explicit Finder(const ComputedLayout& layout)
            : layout_(&layout),
              reader_(layout.rects.reader()),
              notes_(layout.bucket_by_slot_.data()),
              note_count_(layout.bucket_by_slot_.size()) {}

        const ComputedLayout* layout_;
        IdMap<Rect>::Reader reader_;
        const std::uint32_t* notes_;
        std::size_t note_count_;
    };
    Finder finder() const { return Finder(*this); }

  private:
    static constexpr std::uint32_t kNoBucket = ~std::uint32_t{0};

    [[gnu::noinline]] const Rect* find_in_map(layout::NodeId id) const { return rects.find(id.raw()); }

    std::size_t noted_bucket(layout::NodeId id) const {
        return id.slot() < bucket_by_slot_.size() ? bucket_by_slot_[id.slot()] : kNoBucket;
    }

    // By layout slot, the bucket where `place` last stored the slot's rect.
    std::vector<std::uint32_t> bucket_by_slot_;
};

// Adds the absolute rects of the subtree under `node`, whose parent's box
// starts at (parent_x, parent_y), reading the rounded boxes (the unrounded ones
// when the tree's rounding is off).
void flatten(const layout::LayoutTree& tree, layout::NodeId node, float parent_x, float parent_y,
             ComputedLayout& out);

// Lays the tree out from `root` in a definite width and height, leaves sized by
// their style alone, into a new map.
ComputedLayout compute(layout::LayoutTree& tree, layout::NodeId root, float width, float height);

// Lays the tree out asking `measure` for the content size of leaves, into the
// storage of `previous` (emptied with `limpiar`) or a new map.
ComputedLayout compute_with_measure_reciclando(layout::LayoutTree& tree, layout::NodeId root, float width,
                                               float height, layout::MeasureFunction measure,
                                               std::optional<ComputedLayout> previous);

}  // namespace vossmer::compositor
