#pragma once
// The layout tree: nodes with a style and ordered children, laid out by the CSS
// flexbox, grid and block algorithms. Results are cached per node; changing a
// node's style or children drops its cache and those of its ancestors, so a
// pass after a small change recomputes only the changed path.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vossmer-layout/geometry.hpp"
#include "vossmer-layout/style.hpp"

namespace vossmer::layout {

// A node key: slot index in the low 32 bits, the slot's generation in the high
// 32 bits. Keys are valid for the tree that issued them until the node is
// removed or the tree cleared; using a stale key stops the process.
class NodeId {
  public:
    constexpr NodeId() = default;
    static constexpr NodeId from_raw(uint64_t raw) { return NodeId(raw); }
    constexpr NodeId(uint32_t slot, uint32_t generation)
        : raw_(static_cast<uint64_t>(generation) << 32 | slot) {}

    constexpr uint64_t raw() const { return raw_; }
    constexpr uint32_t slot() const { return static_cast<uint32_t>(raw_); }
    constexpr uint32_t generation() const { return static_cast<uint32_t>(raw_ >> 32); }
    friend constexpr bool operator==(NodeId, NodeId) = default;

  private:
    explicit constexpr NodeId(uint64_t raw) : raw_(raw) {}
    uint64_t raw_ = 0;
};

// Space a box may take along one axis: a definite number of pixels, or the
// min-content / max-content constraint used to ask for intrinsic sizes.
struct AvailableSpace {
    enum class Kind : uint8_t { definite, min_content, max_content };
    Kind kind = Kind::max_content;
    float value = 0.0f;

    static constexpr AvailableSpace definite(float px) { return {Kind::definite, px}; }
    static constexpr AvailableSpace min_content() { return {Kind::min_content, 0.0f}; }
    static constexpr AvailableSpace max_content() { return {Kind::max_content, 0.0f}; }
    constexpr bool is_definite() const { return kind == Kind::definite; }
    constexpr std::optional<float> as_definite() const {
        if (kind == Kind::definite) return value;
        return std::nullopt;
    }
    friend constexpr bool operator==(const AvailableSpace&, const AvailableSpace&) = default;
};

// A node's box after a pass: border-box position relative to its parent's
// border box, and border-box size.
struct Layout {
    Point<float> location;
    Size<float> size;
    friend constexpr bool operator==(const Layout&, const Layout&) = default;
};

// Structural errors of the tree (a stale key is not one of them: it is fatal).
enum class TreeError : uint8_t {
    child_has_parent,    // the child is already attached elsewhere
    cycle,               // the child is the parent or one of its ancestors
    index_out_of_range,  // a child index past the end of the list
};

// Spanish display text of an error.
std::string_view to_string(TreeError error);

// A non-owning reference to a callable, cheap to pass by value; the callable
// must outlive the call it is passed to.
template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
  public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             !std::is_function_v<std::remove_reference_t<F>> && std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& f)  // NOLINT: implicit on purpose, like a function pointer
        : call_([](Storage s, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(s.object))(std::forward<Args>(args)...);
          }) {
        storage_.object = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
    }
    FunctionRef(R (*f)(Args...))  // NOLINT: implicit on purpose
        : call_([](Storage s, Args... args) -> R { return s.function(std::forward<Args>(args)...); }) {
        storage_.function = f;
    }

    R operator()(Args... args) const { return call_(storage_, std::forward<Args>(args)...); }

  private:
    union Storage {
        void* object;
        R (*function)(Args...);
    };
    Storage storage_{};
    R (*call_)(Storage, Args...);
};

// Content size of a leaf. Called with the dimensions the layout already fixed
// (content box, each optional), the space available to the content box, and the
// node; returns the content-box width and height.
using MeasureFunction =
    FunctionRef<Size<float>(const OptionalSize& known, const Size<AvailableSpace>& available, NodeId node)>;

class LayoutTree {
  public:
    // An empty tree with room for `capacity` nodes before it reallocates.
    explicit LayoutTree(std::size_t capacity = 16);
    ~LayoutTree();
    LayoutTree(LayoutTree&&) noexcept;
    LayoutTree& operator=(LayoutTree&&) noexcept;

    // Adds a node without children.
    NodeId new_leaf(Style style);
    // Adds a node whose children are `children`, in order. Fails when a child
    // already has a parent (nothing is added then).
    [[nodiscard]] std::expected<NodeId, TreeError> new_with_children(Style style,
                                                                     std::span<const NodeId> children);

    // Appends `child` to `parent`'s children. Fails when the child already has
    // a parent, or is `parent` or one of its ancestors.
    [[nodiscard]] std::expected<void, TreeError> add_child(NodeId parent, NodeId child);
    // Replaces `parent`'s children; the old ones are detached (and kept).
    // Fails, changing nothing, for the same reasons as `add_child`.
    [[nodiscard]] std::expected<void, TreeError> set_children(NodeId parent,
                                                              std::span<const NodeId> children);
    // Detaches and returns the child at `index`.
    [[nodiscard]] std::expected<NodeId, TreeError> remove_child_at(NodeId parent, std::size_t index);
    // Removes a node: it is detached from its parent, its children are
    // detached, and its key becomes stale.
    void remove(NodeId node);
    // Removes every node; every key issued so far becomes stale.
    void clear();

    std::size_t node_count() const;
    // True while `node` is a live key of this tree.
    bool contains(NodeId node) const;
    std::span<const NodeId> children(NodeId node) const;
    std::optional<NodeId> parent(NodeId node) const;

    const Style& style(NodeId node) const;
    // Replaces the style and marks the node dirty.
    void set_style(NodeId node, Style style);
    // Drops the cached results of `node` and of all its ancestors: call it when
    // something a measure function reads for this node has changed.
    void mark_dirty(NodeId node);
    // True when the node has no cached result (it changed since the last pass).
    bool dirty(NodeId node) const;

    // Lays out the tree under `root` in the given space. The root sits in a
    // containing block of that size like a block box: an auto width fills the
    // definite space its margins leave, an auto height fits its content.
    // Leaves have no content of their own (their size comes from their style).
    // A pass cannot fail.
    void compute_layout(NodeId root, Size<AvailableSpace> available);
    // As above, asking `measure` for the content size of every leaf.
    void compute_layout(NodeId root, Size<AvailableSpace> available, MeasureFunction measure);

    // The node's box after the last pass: rounded to whole pixels when rounding
    // is on (the default), so that boxes sharing an edge share it exactly.
    const Layout& layout(NodeId node) const;
    // The node's box before rounding.
    const Layout& unrounded_layout(NodeId node) const;
    void set_rounding(bool enabled);
    bool rounding() const;

    // How many times the node's layout algorithm has run since it was created
    // (a cached result does not count): lets tests see what a pass recomputed.
    uint64_t computation_count(NodeId node) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vossmer::layout
