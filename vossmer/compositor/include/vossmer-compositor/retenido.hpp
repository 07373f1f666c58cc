#pragma once
// Retained remount: each frame's view is mounted into the window's layout
// tree keeping last frame's layout nodes whenever the tree has the same shape,
// so the engine keeps its cached measurements and results. Only nodes whose
// style changed, or whose text must be measured again, are marked dirty; an
// unchanged frame costs a walk and no relayout. All buffers are recycled: the
// previous frame's node vector and maps, two alternating pairs of key and
// signature vectors, and the child-id scratch.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <vossmer-layout/tree.hpp>

#include "vossmer-compositor/montaje.hpp"
#include "vossmer-compositor/node.hpp"
#include "vossmer-compositor/view.hpp"

namespace vossmer::compositor {

// What a node's measurement depends on: present 0 when nothing is measured,
// absent when the node must be measured every frame, else a hash of the
// inputs (stable within one process run only).
using MeasureSig = std::optional<std::uint64_t>;

// What survives between two mounts into one layout tree. Bound to that tree:
// after the tree was cleared or replaced, mount without it.
struct RetainedLayout {
    // The layout node of every mounted node of the last mount, in node order.
    std::vector<layout::NodeId> layout_ids;
    // The structure key of the last mount: every view's child count, pre-order.
    std::vector<std::size_t> child_counts;
    // Every mounted node's measure signature, in node order.
    std::vector<MeasureSig> measure_sigs;
    // Storage only: the key and signatures of the mount before the last.
    std::vector<std::size_t> spare_counts;
    std::vector<MeasureSig> spare_sigs;
    // Storage only: the child-id stack of mounting.
    std::vector<layout::NodeId> child_scratch;
    layout::NodeId root;
};

template <typename Msg>
struct RetainedMount {
    Mounted<Msg> mounted;
    RetainedLayout retained;
    // The layout nodes of the previous mount were kept.
    bool reused = false;
};

// Appends the view's child count, then those of its descendants in pre-order.
template <typename Msg>
void view_child_counts(const View<Msg>& view, std::vector<std::size_t>& out) {
    out.push_back(view.child_views.size());
    for (const View<Msg>& child : view.child_views)
        view_child_counts(child, out);
}

// The node's measure signature: no text is 0; text with runs (even empty) is
// 0; text with spans (even empty) is absent; otherwise a hash of everything but
// colour, underline and strikethrough. A childless node's natural size is
// mixed in, so changing it marks the leaf dirty.
MeasureSig measure_sig_of(const NodeBase& node, bool childless = true);

// The new key and signatures become current; the current ones become spare
// storage; the old spare vectors are freed.
void intercambiar_retenido(RetainedLayout& retained, std::vector<std::size_t>&& counts,
                           std::vector<MeasureSig>&& sigs);

namespace detail {
// Reuse mode: marks dirty every node whose signature is not present and equal
// to its old one; appends the new signatures.
void mark_changed_measures(layout::LayoutTree& tree, BaseNodes nodes, std::span<const MeasureSig> old_sigs,
                           std::vector<MeasureSig>& sigs);
// Creation mode: the layout id and signature of every node.
void record_created(BaseNodes nodes, std::vector<layout::NodeId>& ids, std::vector<MeasureSig>& sigs);
}  // namespace detail

// Shrinks a node vector whose capacity exceeds four times max(length, 1) to
// twice max(length, 1).
template <typename T>
void shrink_node_vector(std::vector<T>& nodes) {
    const std::size_t used = std::max<std::size_t>(nodes.size(), 1);
    if (nodes.capacity() <= 4 * used) return;
    std::vector<T> smaller;
    smaller.reserve(2 * used);
    for (T& node : nodes)
        smaller.push_back(std::move(node));
    nodes = std::move(smaller);
}

// Mounts `view` into `tree`. With a `retained` layout whose structure key
// equals the view's, the previous layout nodes are reused (styles compared,
// changed measurements marked dirty); otherwise the tree is cleared and
// mounted afresh. `previous` gives its storage only.
template <typename Msg>
RetainedMount<Msg> mount_incremental_reciclando(layout::LayoutTree& tree, View<Msg>&& view,
                                                std::optional<RetainedLayout> retained,
                                                std::optional<std::type_identity_t<Mounted<Msg>>> previous) {
    const bool had_retained = retained.has_value();
    RetainedMount<Msg> out;
    if (retained) out.retained = std::move(*retained);
    RetainedLayout& r = out.retained;

    std::vector<std::size_t> counts = std::move(r.spare_counts);
    counts.clear();
    view_child_counts(view, counts);
    const bool reuse = had_retained && counts == r.child_counts;

    Mounted<Msg>& m = out.mounted;
    if (previous) {
        m.nodes = std::move(previous->nodes);
        m.nodes.clear();
        m.measures = std::move(previous->measures);
        m.measures.clear();
        m.sizes = std::move(previous->sizes);
        if (!m.sizes.empty()) m.sizes.clear();
    }

    std::vector<MeasureSig> sigs = std::move(r.spare_sigs);
    sigs.clear();
    std::vector<layout::NodeId> scratch = std::move(r.child_scratch);
    scratch.clear();

    layout::NodeId root;
    if (reuse) {
        root = mount_recursive(tree, std::move(view), m.nodes, m,
                               std::optional<std::span<const layout::NodeId>>(r.layout_ids), scratch);
        detail::mark_changed_measures(tree, m.nodes, r.measure_sigs, sigs);
    } else {
        tree.clear();
        root = mount_recursive(tree, std::move(view), m.nodes, m, std::nullopt, scratch);
        detail::record_created(m.nodes, r.layout_ids, sigs);
    }

    r.child_scratch = std::move(scratch);
    intercambiar_retenido(r, std::move(counts), std::move(sigs));
    r.root = root;
    m.root = root;
    shrink_node_vector(m.nodes);
    out.reused = reuse;
    return out;
}

}  // namespace vossmer::compositor
