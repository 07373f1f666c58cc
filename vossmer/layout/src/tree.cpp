/*
 * Keeps layout nodes in a slot vector addressed by ids made of a slot and a generation; freed
 * slots are recycled with their generation bumped, so stale ids fail lookups. Tree edits keep
 * parent and child links in step and clear the cached results of the touched node and every
 * ancestor. compute_layout sizes the root against the available space and hands the subtree to the
 * Engine. If rounding is on, it then snaps absolute edges to whole pixels, skipping subtrees that
 * neither moved nor were laid out in this pass. Results are read back per node, rounded or
 * unrounded according to the tree-wide flag.
 */
#include "vossmer-layout/tree.hpp"

#include <cmath>

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include "engine.hpp"

namespace vossmer::layout {

// Maps each TreeError to a fixed message; a value outside the listed enumerators falls through the
// switch to the generic message.
std::string_view to_string(TreeError error) {
    switch (error) {
        case TreeError::child_has_parent:
            return "el nodo hijo ya tiene padre";
        case TreeError::cycle:
            return "un nodo no puede ser hijo de sí mismo ni de sus descendientes";
        case TreeError::index_out_of_range:
            return "índice de hijo fuera de rango";
    }
    return "error de árbol desconocido";
}

// Every public accessor resolves ids here: the slot must exist, be alive and carry the same
// generation as the id, so an id kept after remove() or clear() fails the check instead of reading
// whichever node now holds the slot.
Node& LayoutTree::Impl::at(NodeId id) {
    suite::check(id.slot() < nodes.size(), "layout: clave de nodo inválida");
    Node& n = nodes[id.slot()];
    suite::check(n.alive && n.generation == id.generation(), "layout: clave de nodo obsoleta");
    return n;
}

const Node& LayoutTree::Impl::at(NodeId id) const {
    // Shares the checks of the non-const overload rather than repeating them; the node is only
    // exposed through a const reference.
    return const_cast<Impl*>(this)->at(id);
}

LayoutTree::LayoutTree(std::size_t capacity) : impl_(std::make_unique<Impl>()) {
    // reserve only sizes the slot vector up front; nodes are still created one at a time by
    // new_leaf.
    impl_->nodes.reserve(capacity);
}
LayoutTree::~LayoutTree() = default;
LayoutTree::LayoutTree(LayoutTree&&) noexcept = default;
LayoutTree& LayoutTree::operator=(LayoutTree&&) noexcept = default;

NodeId LayoutTree::new_leaf(Style style) {
    Impl& t = *impl_;
    uint32_t slot;
    // A recycled slot already had its generation bumped by remove() or clear(), so the id handed
    // out below differs from every id issued earlier for that slot.
    if (!t.free_slots.empty()) {
        slot = t.free_slots.back();
        t.free_slots.pop_back();
    } else {
        // Caps the number of slots so that slot indices stay representable in uint32_t.
        suite::check(t.nodes.size() < UINT32_MAX - 1, "layout: demasiados nodos");
        slot = static_cast<uint32_t>(t.nodes.size());
        t.nodes.emplace_back();
    }
    Node& n = t.nodes[slot];
    uint32_t generation = n.generation;
    // Resetting to a default Node drops leftover children, parent link, cache and layout, but the
    // generation is saved first and restored so reuse never rewinds it.
    n = Node{};
    n.generation = generation;
    n.alive = true;
    n.style = std::move(style);
    ++t.live;
    return NodeId(slot, generation);
}

namespace {

// Walks parent links from node up to a root and returns true if candidate is node itself or any of
// its ancestors; only slots are compared along the way.
bool is_ancestor_or_self(const LayoutTree::Impl& t, NodeId candidate, NodeId node) {
    uint32_t slot = node.slot();
    while (slot != no_parent) {
        if (slot == candidate.slot()) return true;
        slot = t.nodes[slot].parent;
    }
    return false;
}

// Clears the cache of the node at slot and then of each ancestor, because a parent's cached result
// depends on its children; the loop ends past the root, whose parent link is no_parent.
void invalidate(LayoutTree::Impl& t, uint32_t slot) {
    while (slot != no_parent) {
        Node& n = t.nodes[slot];
        n.cache.clear();
        slot = n.parent;
    }
}

}  // namespace

// All checks run before anything is created, so a rejected call leaves the tree unchanged; the
// same id listed twice is reported as child_has_parent. No cycle check is needed because the new
// parent is fresh and cannot be an ancestor of any child, and nothing is invalidated since the new
// node starts with an empty cache.
std::expected<NodeId, TreeError> LayoutTree::new_with_children(Style style,
                                                               std::span<const NodeId> children) {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (impl_->at(children[i]).parent != no_parent) return std::unexpected(TreeError::child_has_parent);
        for (std::size_t j = 0; j < i; ++j)
            if (children[j] == children[i]) return std::unexpected(TreeError::child_has_parent);
    }
    NodeId id = new_leaf(std::move(style));
    // The reference to the new node is taken only after new_leaf, since emplace_back there may
    // move the slot vector.
    Node& n = impl_->at(id);
    n.children.assign(children.begin(), children.end());
    for (NodeId c : children)
        impl_->at(c).parent = id.slot();
    return id;
}

// Rejects a child that already has any parent, this one included, and a child that is parent
// itself or one of its ancestors, which would close a loop. On success the child is appended last
// and caches from parent up to its root are cleared.
std::expected<void, TreeError> LayoutTree::add_child(NodeId parent, NodeId child) {
    Impl& t = *impl_;
    // Looks up parent only so that a stale or invalid parent id fails before anything about child
    // is examined.
    t.at(parent);
    if (t.at(child).parent != no_parent) return std::unexpected(TreeError::child_has_parent);
    if (is_ancestor_or_self(t, child, parent)) return std::unexpected(TreeError::cycle);
    t.at(parent).children.push_back(child);
    t.at(child).parent = parent.slot();
    invalidate(t, parent.slot());
    return {};
}

// Replaces the whole child list. Children already under this parent are accepted so the list can
// be reordered or trimmed, while children of another parent, duplicates and ancestors are
// rejected. Every check finishes before the first write, so an error leaves the old list intact.
std::expected<void, TreeError> LayoutTree::set_children(NodeId parent, std::span<const NodeId> children) {
    Impl& t = *impl_;
    Node& p = t.at(parent);
    for (std::size_t i = 0; i < children.size(); ++i) {
        NodeId c = children[i];
        uint32_t owner = t.at(c).parent;
        if (owner != no_parent && owner != parent.slot()) return std::unexpected(TreeError::child_has_parent);
        if (is_ancestor_or_self(t, c, parent)) return std::unexpected(TreeError::cycle);
        for (std::size_t j = 0; j < i; ++j)
            if (children[j] == c) return std::unexpected(TreeError::child_has_parent);
    }
    // Old children are detached before the new ones are attached: a child present in both lists
    // ends up pointing at parent again, and one left out becomes a root.
    for (NodeId old : p.children)
        t.at(old).parent = no_parent;
    p.children.assign(children.begin(), children.end());
    for (NodeId c : children)
        t.at(c).parent = parent.slot();
    invalidate(t, parent.slot());
    return {};
}

// Removes the child at index, keeping the order of the rest; the detached child stays alive as a
// root and its id is returned so the caller can reattach or remove it. Example: children [a, b, c]
// with index 1 returns b and leaves [a, c].
std::expected<NodeId, TreeError> LayoutTree::remove_child_at(NodeId parent, std::size_t index) {
    Impl& t = *impl_;
    Node& p = t.at(parent);
    if (index >= p.children.size()) return std::unexpected(TreeError::index_out_of_range);
    NodeId child = p.children[index];
    p.children.erase(p.children.begin() + static_cast<std::ptrdiff_t>(index));
    t.at(child).parent = no_parent;
    invalidate(t, parent.slot());
    return child;
}

// Frees this node only: its children are detached and become roots rather than being removed with
// it.
void LayoutTree::remove(NodeId node) {
    Impl& t = *impl_;
    Node& n = t.at(node);
    if (n.parent != no_parent) {
        Node& p = t.nodes[n.parent];
        // std::erase removes every entry equal to node from the parent's list, then caches from
        // the parent upward are cleared.
        std::erase(p.children, node);
        invalidate(t, n.parent);
    }
    for (NodeId c : n.children)
        t.at(c).parent = no_parent;
    // Bumping the generation makes every existing id for this slot stale; the slot goes on the
    // free list for new_leaf to reuse.
    uint32_t generation = n.generation + 1;
    n = Node{};
    n.generation = generation;
    t.free_slots.push_back(node.slot());
    --t.live;
}

void LayoutTree::clear() {
    Impl& t = *impl_;
    t.free_slots.clear();
    // Slots are pushed from last to first so that new_leaf, which pops from the back, hands out
    // slot 0 first, then 1, and so on.
    for (std::size_t i = t.nodes.size(); i-- > 0;) {
        Node& n = t.nodes[i];
        // Dead slots already received their bump in remove(), so only live ones are bumped here;
        // either way no old id matches afterwards.
        uint32_t generation = n.alive ? n.generation + 1 : n.generation;
        n = Node{};
        n.generation = generation;
        t.free_slots.push_back(static_cast<uint32_t>(i));
    }
    t.live = 0;
}

std::size_t LayoutTree::node_count() const {
    return impl_->live;
}

// Performs the same test as at() but returns false instead of failing the check, so callers can
// probe an id that may be stale.
bool LayoutTree::contains(NodeId node) const {
    const Impl& t = *impl_;
    return node.slot() < t.nodes.size() && t.nodes[node.slot()].alive &&
           t.nodes[node.slot()].generation == node.generation();
}

std::span<const NodeId> LayoutTree::children(NodeId node) const {
    return impl_->at(node).children;
}

std::optional<NodeId> LayoutTree::parent(NodeId node) const {
    uint32_t p = impl_->at(node).parent;
    if (p == no_parent) return std::nullopt;
    // The parent link stores only a slot, so the id is rebuilt with that slot's current
    // generation.
    return NodeId(p, impl_->nodes[p].generation);
}

const Style& LayoutTree::style(NodeId node) const {
    return impl_->at(node).style;
}

void LayoutTree::set_style(NodeId node, Style style) {
    impl_->at(node).style = std::move(style);
    invalidate(*impl_, node.slot());
}

void LayoutTree::mark_dirty(NodeId node) {
    impl_->at(node);
    invalidate(*impl_, node.slot());
}

bool LayoutTree::dirty(NodeId node) const {
    // A node counts as dirty exactly when its cache is empty, which is the state invalidate leaves
    // behind.
    return impl_->at(node).cache.empty();
}

const Layout& LayoutTree::layout(NodeId node) const {
    const Node& n = impl_->at(node);
    // Which copy is returned follows the tree-wide rounding flag; unrounded_layout() always
    // returns the engine's float result.
    return impl_->rounding ? n.rounded : n.unrounded;
}

const Layout& LayoutTree::unrounded_layout(NodeId node) const {
    return impl_->at(node).unrounded;
}

void LayoutTree::set_rounding(bool enabled) {
    impl_->rounding = enabled;
}
bool LayoutTree::rounding() const {
    return impl_->rounding;
}

uint64_t LayoutTree::computation_count(NodeId node) const {
    return impl_->at(node).computations;
}

namespace {

// std::round without the library call: half away from zero. Values beyond
// 2^23 are already whole, and NaN passes through.
float round_px(float x) {
    // Written as !(abs < 2^23) so that NaN, for which every comparison is false, also takes this
    // branch.
    if (!(std::abs(x) < 8388608.0f)) return x;
    // t is x with its fraction dropped toward zero and f the signed fraction; the two tests below
    // push halves away from zero. Example: 2.5 gives t 2, f 0.5, result 3; -2.5 gives t -2, f
    // -0.5, result -3; 2.4 stays 2.
    float t = static_cast<float>(suite::saturate_cast<int32_t>(x));
    float f = x - t;
    if (f >= 0.5f) return t + 1.0f;
    if (f <= -0.5f) return t - 1.0f;
    return t;
}

// Rounds absolute edges rather than positions and sizes, so that two boxes that
// touch before rounding still touch after it.
void round_subtree(LayoutTree::Impl& t, NodeId id, float parent_x, float parent_y, float parent_rx,
                   float parent_ry) {
    Node& n = t.nodes[id.slot()];
    // x and y are the node's absolute position, its unrounded offset added to the parent's
    // absolute position; rx and ry are those edges rounded.
    float x = parent_x + n.unrounded.location.x;
    float y = parent_y + n.unrounded.location.y;
    float rx = round_px(x);
    float ry = round_px(y);
    // Offsets and sizes are differences of rounded absolute edges. Example: a box at x 0.4 with
    // width 0.4 rounds to left 0 and right 1 (width 1); a sibling at 0.8 with width 0.4 rounds to
    // left 1 and right 1 (width 0), so the two still meet at 1.
    n.rounded.location = {rx - parent_rx, ry - parent_ry};
    n.rounded.size = {round_px(x + n.unrounded.size.width) - rx, round_px(y + n.unrounded.size.height) - ry};
    // Children may be skipped only when no full pass is forced, the engine did not lay this node
    // out in the current pass, and its absolute position and size equal those last rounded; their
    // rounded values then still hold.
    const bool unchanged = !t.round_everything && n.laid_out_pass != t.pass && n.rounded_from.x == x &&
                           n.rounded_from.y == y && n.rounded_size_from == n.unrounded.size;
    // The inputs are recorded before the early return so that the next pass compares against this
    // one.
    n.rounded_from = {x, y};
    n.rounded_size_from = n.unrounded.size;
    if (unchanged) return;
    for (NodeId c : n.children)
        round_subtree(t, c, x, y, rx, ry);
}

}  // namespace

void LayoutTree::compute_layout(NodeId root, Size<AvailableSpace> available) {
    // Without a measure function every measured leaf gets a zero size.
    auto none = [](const OptionalSize&, const Size<AvailableSpace>&, NodeId) { return Size<float>{}; };
    compute_layout(root, available, none);
}

void LayoutTree::compute_layout(NodeId root, Size<AvailableSpace> available, MeasureFunction measure) {
    Impl& t = *impl_;
    Node& r = t.at(root);
    // The pass counter lets round_subtree tell which nodes the engine laid out in this call.
    ++t.pass;
    // The engine keeps a pointer to measure, which lives only for the duration of this call.
    Engine engine(t, &measure);

    // The root sits in a containing block of the available size, like a block
    // box: an auto width fills the space left by its margins.
    OptionalSize parent{available.width.as_definite(), available.height.as_definite()};
    BoxSizes box = resolve_box(r.style, parent);
    OptionalSize known = apply_aspect_ratio(box.size, aspect_of(r.style, box.padding_border));
    // Only a root with a definite available width, no width of its own, and neither hidden nor
    // absolute fills the space. Example: available 800 with margins 10 and 20 gives 770, which is
    // then clamped to min and max and kept at least as wide as padding plus border.
    if (!known.width && available.width.is_definite() && r.style.display != Display::none &&
        r.style.position != Position::absolute) {
        // Auto margins resolve to no value and count as 0 in the subtraction.
        Edges<std::optional<float>> m = resolve_edges_auto(r.style.margin, parent.width);
        float w = available.width.value - m.left.value_or(0) - m.right.value_or(0);
        known.width = clamp_opt(w, box.min.width, box.max.width);
        known.width = std::max(*known.width, box.padding_border.width);
    }
    known.width = clamp_opt(known.width, box.min.width, box.max.width);
    known.height = clamp_opt(known.height, box.min.height, box.max.height);
    if (r.style.display == Display::none) {
        engine.hide(root);
    } else {
        LayoutOutput out = engine.compute(root, {RunMode::perform_layout, known, parent, available, false});
        r.unrounded.size = out.size;
        Edges<float> m = box.margin;
        // The root is placed at its own left and top margins.
        r.unrounded.location = {m.left, m.top};
    }
    // With rounding off the rounded copies go stale, so the next rounded pass is told to redo the
    // whole tree.
    if (!t.rounding) {
        t.round_everything = true;
        return;
    }
    // A root other than the one last rounded also forces a full pass, since the skip test would
    // otherwise compare against values left by a different subtree.
    if (root != t.rounded_root) t.round_everything = true;
    round_subtree(t, root, 0, 0, 0, 0);
    t.round_everything = false;
    t.rounded_root = root;
}

}  // namespace vossmer::layout
