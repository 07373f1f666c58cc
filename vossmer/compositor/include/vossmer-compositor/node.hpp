#pragma once
// A mounted node: one view's attributes after mounting, in a flat pre-order
// array. Everything but the message slots sits in `NodeBase`, which code
// compiled once (layout, painting, hit testing, animation) reads through
// `BaseNodes` without knowing the message type.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <vossmer-layout/tree.hpp>
#include <vossmer-raster/paint.hpp>

#include "vossmer-compositor/handlers.hpp"
#include "vossmer-compositor/messages.hpp"
#include "vossmer-compositor/rare.hpp"
#include "vossmer-compositor/semantics.hpp"
#include "vossmer-compositor/text_spec.hpp"

namespace vossmer::raster {
class Scene;
}

namespace vossmer::compositor {

// The fields every frame's walks read of every node follow the text, whose
// presence lies at its end, so that they share as few cache lines as they can.
struct NodeBase {
    std::optional<TextSpec> text;
    // The node's id in the layout tree it was mounted into.
    layout::NodeId layout_node;
    // One past the node's last descendant: its descendants are the nodes
    // (index, subtree_end); walkers skip a subtree by jumping here.
    std::size_t subtree_end = 0;
    double radius = 0.0;
    // The view's rare record, kept in its box; none when the view had none.
    std::unique_ptr<RareAttrs> rare_box;
    Painter painter;
    // A ready-made scene fragment painted below the node; animations fill it.
    std::shared_ptr<const raster::Scene> underlay;
    std::optional<float> alpha;
    std::optional<raster::Color> background;
    bool over_layer = false;
    bool clip = false;
    std::optional<raster::Color> hover_background;
    std::optional<SemanticsSpec> semantics;

    // Key of the view's memo marker (its builder is taken before mounting).
    std::optional<std::uint64_t> memo_key;
    // The view had a layout builder (expanded before mounting).
    bool has_layout_builder = false;
    // Which message slots of the node are set.
    SlotSet slots;

    // The rare attributes, or their defaults when the view had none.
    const RareAttrs& rare() const { return rare_box ? *rare_box : default_rare(); }
    // The rare attributes, created with their defaults when absent.
    RareAttrs& rare_mut() {
        if (!rare_box) rare_box = std::make_unique<RareAttrs>();
        return *rare_box;
    }
    static const RareAttrs& default_rare();
};

template <typename Msg>
struct MountedNode : NodeBase {
    std::optional<Msg> on_click;
    MessageSlots<Msg> input;
};

// The `NodeBase` parts of an array of mounted nodes of any message type.
class BaseNodes {
  public:
    template <typename Msg>
    BaseNodes(const std::vector<MountedNode<Msg>>& nodes)  // NOLINT: implicit on purpose
        : first_(nodes.empty()
                     ? nullptr
                     : reinterpret_cast<const std::byte*>(static_cast<const NodeBase*>(nodes.data()))),
          stride_(sizeof(MountedNode<Msg>)),
          size_(nodes.size()) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const NodeBase& operator[](std::size_t i) const {
        return *reinterpret_cast<const NodeBase*>(first_ + i * stride_);
    }

  private:
    friend class MutableNodes;
    BaseNodes(const std::byte* first, std::size_t stride, std::size_t size)
        : first_(first), stride_(stride), size_(size) {}

    const std::byte* first_;
    std::size_t stride_;
    std::size_t size_;
};

// The `NodeBase` parts of an array of mounted nodes, writable: for the passes
// that rewrite attributes after layout (animations, hero flights).
class MutableNodes {
  public:
    template <typename Msg>
    MutableNodes(std::vector<MountedNode<Msg>>& nodes)  // NOLINT: implicit on purpose
        : first_(nodes.empty() ? nullptr
                               : reinterpret_cast<std::byte*>(static_cast<NodeBase*>(nodes.data()))),
          stride_(sizeof(MountedNode<Msg>)),
          size_(nodes.size()) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    NodeBase& operator[](std::size_t i) const { return *reinterpret_cast<NodeBase*>(first_ + i * stride_); }
    operator BaseNodes() const { return BaseNodes(first_, stride_, size_); }  // NOLINT: implicit on purpose

  private:
    std::byte* first_;
    std::size_t stride_;
    std::size_t size_;
};

}  // namespace vossmer::compositor
