#pragma once
// The bridge between mounted nodes and the layout engine: a pass over the
// engine's tree from a root at the window size, and the absolute rects of the
// result in a map every later stage looks up by layout node id.

#include <cstdint>
#include <optional>
#include <string>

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
    // Keys of the layout tree, whose slots count up, sit in the map in the
    // order of their slots.
    IdMap<Rect, SlotHome> rects;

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

    // `get` without a copy, for a walk over many nodes: through
    // plain copies of the map's storage pointers, which the walk keeps in
    // registers, and most often without probing. Valid while the layout is
    // not changed.
    class Finder {
      public:
        const Rect* find(layout::NodeId id) const {
            if (const Rect* r = reader_.find_first(id.raw())) [[likely]]
                return r;
            return layout_->find_probing(id);
        }

      private:
        friend class ComputedLayout;
        explicit Finder(const ComputedLayout& layout) : layout_(&layout), reader_(layout.rects.reader()) {}

        const ComputedLayout* layout_;
        IdMap<Rect, SlotHome>::Reader reader_;
    };
    Finder finder() const { return Finder(*this); }

  private:
    [[gnu::noinline]] const Rect* find_probing(layout::NodeId id) const { return rects.find(id.raw()); }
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
