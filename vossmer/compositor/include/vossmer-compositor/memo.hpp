#pragma once
// Memoised subtrees. A memo placeholder is a view whose rare record carries a
// `MemoNode`: a key, a hash of the subtree's inputs and a builder. Its
// subtree is built, mounted and laid out in a layout tree of its own only when
// the key is new, the hash changed or the placeholder's laid-out size changed;
// every other frame copies the kept nodes and rects under the placeholder
// without calling the builder or the layout engine.
//
// Placeholders inside a memo subtree are turned into plain content when the
// subtree is built (their builder is called and its result becomes their only
// child), so that content is cached with the outer entry and rebuilt with it.
// A layout builder inside a memo subtree stays unexpanded.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <suite-base/check.hpp>
#include <vossmer-layout/tree.hpp>

#include "vossmer-compositor/computed_layout.hpp"
#include "vossmer-compositor/id_map.hpp"
#include "vossmer-compositor/lay_out.hpp"
#include "vossmer-compositor/montaje.hpp"
#include "vossmer-compositor/view.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor {

// One placeholder's builder, taken out of the view before mounting.
template <typename Msg>
struct MemoBuilder {
    std::uint64_t key = 0;
    std::uint64_t hash = 0;
    Handler<View<Msg>()> builder;
    layout::Style style;  // the placeholder's
};

// The kept result of one key.
template <typename Msg>
struct MemoEntry {
    // Kept so that a rebuild reuses its storage.
    layout::LayoutTree tree;
    // The subtree in pre-order; node 0 is the container the placeholder replaces.
    std::vector<MountedNode<Msg>> nodes;
    // One rect per node, relative to the container's origin.
    std::vector<Rect> rects;
    std::uint64_t hash = 0;
    layout::Size<float> laid_out_size;
};

// A window's memo entries by key, and the keys met by the current splice.
template <typename Msg>
struct MemoRegistry {
    IdMap<MemoEntry<Msg>> entries;
    IdMap<bool> used;
};

namespace detail {
// Copies everything of `from` but its layout node and subtree end.
void copy_node_base(NodeBase& to, const NodeBase& from);
}  // namespace detail

// Appends the builder of every placeholder (pre-order, placeholders' own
// children included) and takes it out of the view, which keeps key and hash.
template <typename Msg>
void take_memo_builders(View<Msg>& view, std::vector<MemoBuilder<Msg>>& out) {
    if (view.rare && view.rare->memo && view.rare->memo->builder) {
        std::optional<MemoNode<Msg>>& memo = view.rare->memo;
        suite::check(memo.has_value(), "memo");
        Handler<View<Msg>()> builder = std::move(memo->builder);
        memo->builder.reset();
        suite::check(builder != nullptr, "builder");
        out.push_back({memo->key, memo->hash, std::move(builder), view.attrs.style});
    }
    for (View<Msg>& child : view.child_views)
        take_memo_builders(child, out);
}

// Turns every placeholder in the tree into plain content: its builder's
// result becomes its only child (one without builder keeps its children).
template <typename Msg>
void inline_memos(View<Msg>& view) {
    if (view.rare && view.rare->memo) {
        Handler<View<Msg>()> builder = std::move(view.rare->memo->builder);
        view.rare->memo.reset();
        if (builder) {
            view.child_views.clear();
            view.child_views.push_back((*builder)());
        }
    }
    for (View<Msg>& child : view.child_views)
        inline_memos(child);
}

// A full copy of a mounted node (messages cloned, handlers shared).
template <typename Msg>
MountedNode<Msg> copy_node(const MountedNode<Msg>& from) {
    MountedNode<Msg> to;
    detail::copy_node_base(to, from);
    to.layout_node = from.layout_node;
    to.subtree_end = from.subtree_end;
    to.on_click = from.on_click;
    to.input = from.input;
    return to;
}

// Splices every memo subtree into the frame's mounted tree, and its rects
// into the frame's layout under synthetic ids counting down from the largest
// 64-bit value; drops the entries whose key no record names.
template <typename Msg>
void splice_memos(Mounted<Msg>& mounted, ComputedLayout& layout, const std::vector<MemoBuilder<Msg>>& records,
                  MemoRegistry<Msg>& registry, text::Typesetter& typesetter) {
    registry.used.clear();
    std::uint64_t next_id = std::numeric_limits<std::uint64_t>::max();
    std::vector<MountedNode<Msg>>& nodes = mounted.nodes;
    for (const MemoBuilder<Msg>& record : records) {
        registry.used.insert_or_assign(record.key, true);
        std::size_t i = 0;
        while (i < nodes.size() && nodes[i].memo_key != record.key)
            ++i;
        if (i == nodes.size()) continue;
        const std::optional<Rect> place = layout.get(nodes[i].layout_node);
        if (!place) continue;

        const MemoEntry<Msg>* kept = registry.entries.find(record.key);
        const bool reuse = kept && kept->hash == record.hash && kept->laid_out_size.width == place->w &&
                           kept->laid_out_size.height == place->h;
        if (!reuse) {
            View<Msg> content = (*record.builder)();
            inline_memos(content);
            View<Msg> container;
            container.attrs.style = record.style;
            container.child_views.push_back(std::move(content));

            MemoEntry<Msg> entry;
            if (MemoEntry<Msg>* old = registry.entries.find(record.key)) {
                entry.tree = std::move(old->tree);
                entry.tree.clear();
                registry.entries.erase(record.key);
            }
            auto [sub, sub_layout] =
                lay_out(entry.tree, std::move(container), place->w, place->h, typesetter);
            const std::optional<Rect> origin = sub_layout.get(sub.nodes[0].layout_node);
            node_rects(sub.nodes, sub_layout, origin ? origin->x : 0.0f, origin ? origin->y : 0.0f,
                       entry.rects);
            entry.nodes = std::move(sub.nodes);
            entry.hash = record.hash;
            entry.laid_out_size = {place->w, place->h};
            registry.entries.insert_or_assign(record.key, std::move(entry));
        }

        const MemoEntry<Msg>* entry = registry.entries.find(record.key);
        suite::check(entry != nullptr, "insertado o reusado");
        const std::size_t m = entry->nodes.size();
        if (m <= 1) continue;
        for (MountedNode<Msg>& node : nodes)
            if (node.subtree_end > i) node.subtree_end += m - 1;
        std::vector<MountedNode<Msg>> copies;
        copies.reserve(m - 1);
        for (std::size_t e = 1; e < m; ++e) {
            MountedNode<Msg>& copy = copies.emplace_back(copy_node(entry->nodes[e]));
            copy.layout_node = layout::NodeId::from_raw(next_id--);
            copy.subtree_end = entry->nodes[e].subtree_end + i;
            const Rect& r = entry->rects[e];
            layout.rects.insert_or_assign(copy.layout_node.raw(),
                                          Rect{place->x + r.x, place->y + r.y, r.w, r.h});
        }
        nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(i + 1),
                     std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
    }

    std::vector<std::uint64_t> dropped;
    registry.entries.for_each([&](std::uint64_t key, const MemoEntry<Msg>&) {
        if (!registry.used.contains(key)) dropped.push_back(key);
    });
    for (const std::uint64_t key : dropped)
        registry.entries.erase(key);
}

}  // namespace vossmer::compositor
