#pragma once
// Internals shared by the layout algorithms: node storage, the per-node cache,
// the inputs and outputs of one node's layout, and style resolution helpers.

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "vossmer-layout/tree.hpp"

namespace vossmer::layout {

// Whether a node's algorithm must place its children (and store their boxes),
// only report the size it would take, or report its size and first baseline
// (placing its children without storing anything: a baseline asked while an
// ancestor is only being sized must not disturb the boxes of the last layout).
enum class RunMode : uint8_t { perform_layout, compute_size, compute_baseline };

// Adjoining vertical margins of block boxes, summed the CSS way: the largest
// positive plus the most negative.
struct CollapsibleMargin {
    float positive = 0.0f;
    float negative = 0.0f;

    static CollapsibleMargin from(float m) {
        return m >= 0 ? CollapsibleMargin{m, 0.0f} : CollapsibleMargin{0.0f, m};
    }
    CollapsibleMargin collapse(CollapsibleMargin o) const {
        return {std::max(positive, o.positive), std::min(negative, o.negative)};
    }
    float resolve() const { return positive + negative; }
    friend bool operator==(const CollapsibleMargin&, const CollapsibleMargin&) = default;
};

struct LayoutInput {
    RunMode run_mode = RunMode::perform_layout;
    // Border-box dimensions the parent already fixed.
    OptionalSize known_dimensions;
    // The containing block's size, for percentages.
    OptionalSize parent_size;
    // Space for the node's margin box.
    Size<AvailableSpace> available_space;
    // Block boxes only: whether the top and bottom margins may collapse with
    // the parent's (false for the roots of independent formatting contexts).
    bool margins_collapsible = false;
    // Asks for the size of the node's content: its own size, minimum and
    // maximum properties are ignored (flex base sizes, automatic minimums).
    bool content_size = false;
    // The known height follows from content (an item sized to its line or to
    // its contents), so it is not a definite height: percentage heights inside
    // the node do not resolve against it.
    bool height_indefinite = false;

    friend bool operator==(const LayoutInput&, const LayoutInput&) = default;
};

struct LayoutOutput {
    Size<float> size;
    // Distance from the border-box top to the first baseline, if the box has one.
    std::optional<float> first_baseline;
    // Block boxes whose margins collapse with their parent's: the margin sets
    // that leave through the top and bottom, and whether the box is empty and
    // lets its margins collapse through it.
    CollapsibleMargin top_margin;
    CollapsibleMargin bottom_margin;
    bool collapses_through = false;
};

struct CacheEntry {
    LayoutInput input;
    LayoutOutput output;
};

// A node's remembered results: one for the last full layout and a few sizes
// asked under different constraints.
struct Cache {
    static constexpr std::size_t size_slots = 6;
    std::optional<CacheEntry> final_layout;
    std::array<std::optional<CacheEntry>, size_slots> sizes;
    uint8_t next_slot = 0;

    bool empty() const {
        if (final_layout) return false;
        return std::none_of(sizes.begin(), sizes.end(), [](const auto& e) { return e.has_value(); });
    }
    void clear() {
        final_layout.reset();
        for (auto& e : sizes)
            e.reset();
        next_slot = 0;
    }
};

// ---- Resolution helpers -------------------------------------------------

// The offset of the first box and the extra space between boxes for a content
// distribution value over `count` boxes, once the caller has applied its own
// fallbacks (flex and grid fall back differently).
struct Distribution {
    float first = 0;
    float between = 0;
};
inline Distribution distribution_offsets(AlignContent v, float free, std::size_t count) {
    Distribution d;
    switch (v) {
        case AlignContent::start:
        case AlignContent::flex_start:
        case AlignContent::stretch:
            break;
        case AlignContent::end:
        case AlignContent::flex_end:
            d.first = free;
            break;
        case AlignContent::center:
            d.first = free / 2;
            break;
        case AlignContent::space_between:
            if (count > 1) d.between = free / static_cast<float>(count - 1);
            break;
        case AlignContent::space_around:
            d.between = free / static_cast<float>(count);
            d.first = d.between / 2;
            break;
        case AlignContent::space_evenly:
            d.between = free / static_cast<float>(count + 1);
            d.first = d.between;
            break;
    }
    return d;
}

inline std::optional<float> add(std::optional<float> a, float b) {
    if (a) return *a + b;
    return std::nullopt;
}
inline std::optional<float> sub(std::optional<float> a, float b) {
    if (a) return *a - b;
    return std::nullopt;
}
inline float clamp_opt(float v, std::optional<float> lo, std::optional<float> hi) {
    // CSS: the maximum is applied first, then the minimum wins.
    if (hi && v > *hi) v = *hi;
    if (lo && v < *lo) v = *lo;
    return v;
}
inline std::optional<float> clamp_opt(std::optional<float> v, std::optional<float> lo,
                                      std::optional<float> hi) {
    if (!v) return std::nullopt;
    return clamp_opt(*v, lo, hi);
}
inline std::optional<float> min_opt(std::optional<float> a, std::optional<float> b) {
    if (a && b) return std::min(*a, *b);
    return a ? a : b;
}
inline std::optional<float> max_opt(std::optional<float> a, std::optional<float> b) {
    if (a && b) return std::max(*a, *b);
    return a ? a : b;
}

inline AvailableSpace sub_space(AvailableSpace s, float px) {
    if (s.is_definite()) return AvailableSpace::definite(s.value - px);
    return s;
}
inline AvailableSpace space_from(std::optional<float> v, AvailableSpace otherwise) {
    if (v) return AvailableSpace::definite(*v);
    return otherwise;
}

// A border-box size (or minimum, or maximum) as a content-box one, on the
// axes where it is given; it may come out negative.
inline OptionalSize without_padding_border(const OptionalSize& border_box, Size<float> padding_border) {
    return {sub(border_box.width, padding_border.width), sub(border_box.height, padding_border.height)};
}
// A node's content box on the axes where its border box is known, never
// negative.
inline OptionalSize content_box(const OptionalSize& border_box, Size<float> padding_border) {
    OptionalSize inner = without_padding_border(border_box, padding_border);
    for (Axis a : {Axis::horizontal, Axis::vertical})
        if (inner.get(a)) inner.get(a) = std::max(0.0f, *inner.get(a));
    return inner;
}
// The space for a node's content on one axis: its content size where known,
// else the space offered to its margin box less the margins, padding and
// border `outside` it (a definite remainder may be negative).
inline AvailableSpace content_space(std::optional<float> inner, AvailableSpace offered, float outside) {
    return inner ? AvailableSpace::definite(*inner) : sub_space(offered, outside);
}

inline OptionalSize resolve_size(const Size<Dimension>& d, const OptionalSize& parent) {
    return {d.width.resolve(parent.width), d.height.resolve(parent.height)};
}

// Padding, border and non-auto margins: percentages of the containing block's
// width on every side.
inline Edges<float> resolve_edges(const Edges<Dimension>& e, std::optional<float> parent_width) {
    auto r = [&](const Dimension& d) { return d.resolve(parent_width).value_or(0.0f); };
    return {r(e.top), r(e.right), r(e.bottom), r(e.left)};
}
inline Edges<std::optional<float>> resolve_edges_auto(const Edges<Dimension>& e,
                                                      std::optional<float> parent_width) {
    auto r = [&](const Dimension& d) -> std::optional<float> {
        if (d.is_auto()) return std::nullopt;
        return d.resolve(parent_width).value_or(0.0f);
    };
    return {r(e.top), r(e.right), r(e.bottom), r(e.left)};
}
inline float sum(const Edges<float>& e, Axis axis) {
    return e.start(axis) + e.end(axis);
}
inline Size<float> sums(const Edges<float>& e) {
    return {e.left + e.right, e.top + e.bottom};
}

inline Axis other(Axis a) {
    return a == Axis::horizontal ? Axis::vertical : Axis::horizontal;
}

// The resolved box of a node: sizes as border-box values.
struct BoxSizes {
    OptionalSize size;
    OptionalSize min;
    OptionalSize max;
    Edges<float> padding;
    Edges<float> border;
    Edges<float> margin;  // auto margins as zero
    Size<float> padding_border;
};

BoxSizes resolve_box(const Style& style, const OptionalSize& parent_size);
// The box of the node being laid out, honouring `content_size`.
BoxSizes resolve_own_box(const Style& style, const LayoutInput& input);
// The size percentages of a node's children resolve against: its content box,
// less a height that is not definite (the parent says so, also where the
// node's own height property is overridden, as by a flex basis).
inline OptionalSize percentage_base(OptionalSize inner, const LayoutInput& input) {
    if (input.height_indefinite) inner.height = std::nullopt;
    return inner;
}
// The content-box height a box whose height property is auto takes from its
// border-box `width` through its aspect ratio, within its minimum and maximum
// heights; nothing without a ratio. That height is definite once the width
// is known: the box's percentages resolve against it, also where the box
// ends up taller (its content) and while only its content is measured.
std::optional<float> ratio_percentage_height(const Style& style, const LayoutInput& input, float width);
// `base` (a percentage base) with the height through the aspect ratio where
// its height is not definite and the box has a ratio.
inline OptionalSize with_ratio_height(OptionalSize base, const Style& style, const LayoutInput& input,
                                      std::optional<float> width) {
    if (!style.aspect_ratio || !width || base.height) return base;
    base.height = ratio_percentage_height(style, input, *width);
    return base;
}
// The node's border-box size on the axes where the parent fixed it or its
// style gives it (clamped to its minimum and maximum, through its aspect ratio).
OptionalSize own_size(const Style& style, const LayoutInput& input, const BoxSizes& box);

// A box's preferred aspect ratio, which holds between the sizes of the box
// that `box-sizing` names: `adjust` is the padding and border to take off
// border-box sizes first (zero for border-box sizing).
struct AspectRatio {
    float ratio;
    Size<float> adjust;

    float height_from(float width) const { return (width - adjust.width) / ratio + adjust.height; }
    float width_from(float height) const { return (height - adjust.height) * ratio + adjust.width; }
    // The size along `axis` given the size along the other axis.
    float along(Axis axis, float other_size) const {
        return axis == Axis::horizontal ? width_from(other_size) : height_from(other_size);
    }
};

inline std::optional<AspectRatio> aspect_of(const Style& style, Size<float> padding_border) {
    if (!style.aspect_ratio || !(*style.aspect_ratio > 0) || !std::isfinite(*style.aspect_ratio))
        return std::nullopt;
    return AspectRatio{*style.aspect_ratio,
                       style.box_sizing == BoxSizing::content_box ? padding_border : Size<float>{}};
}

// A scroll container on an axis has no automatic minimum size on it.
inline bool is_scroll_container(const Style& style, Axis axis) {
    Overflow o = style.overflow.get(axis);
    return o == Overflow::hidden || o == Overflow::scroll;
}

// Fills in one missing dimension from the other through the aspect ratio.
inline OptionalSize apply_aspect_ratio(OptionalSize s, const std::optional<AspectRatio>& ar) {
    if (!ar) return s;
    if (s.width && !s.height)
        s.height = ar->height_from(*s.width);
    else if (s.height && !s.width)
        s.width = ar->width_from(*s.height);
    return s;
}

// ---- Node storage ------------------------------------------------------------

// One item of a flex container while it is laid out.
struct FlexItem {
    NodeId id;
    const Style* style;
    OptionalSize size;  // border box from the style, percentages resolved
    std::optional<AspectRatio> ratio;
    OptionalSize min;
    OptionalSize max;
    Edges<std::optional<float>> margin_auto;  // absent = auto
    Edges<float> margin;                      // auto as zero until aligned
    Size<float> padding_border;
    AlignItems align = AlignItems::stretch;
    float flex_basis = 0;
    std::optional<float> min_content;   // content min-content main size, once measured
    std::optional<float> fitted_width;  // a column item's width while its height is measured
    bool min_resolved = false;          // min_main includes the automatic minimum
    float min_main = 0;                 // resolved minimum, automatic minimum included
    std::optional<float> max_main;
    float hypothetical_main = 0;
    float target_main = 0;
    bool frozen = false;
    float clamp_delta = 0;  // min/max correction in the current freeze round
    float hypothetical_cross = 0;
    float target_cross = 0;
    float baseline = 0;  // from the margin-box cross start, for baseline alignment
    float main_offset = 0;
    float cross_offset = 0;
};

// A line of a flex container: a range of its items.
struct FlexLine {
    std::size_t begin;
    std::size_t end;
    float cross_size = 0;
    float cross_offset = 0;
};

// Vectors reused from one run to the next, one per nesting level of runs (a
// run asks its children, whose runs take the next level). Levels live in a
// deque so that a new level never moves those in use.
template <typename T>
class ScratchStack {
  public:
    class Lease {
      public:
        Lease(ScratchStack& owner, std::vector<T>& items) : owner_(owner), items_(items) {}
        ~Lease() { --owner_.depth_; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& get() { return items_; }

      private:
        ScratchStack& owner_;
        std::vector<T>& items_;
    };

    Lease acquire() {
        if (depth_ == levels_.size()) levels_.emplace_back();
        std::vector<T>& v = levels_[depth_++];
        v.clear();
        return Lease(*this, v);
    }

  private:
    std::deque<std::vector<T>> levels_;
    std::size_t depth_ = 0;
};

inline constexpr uint32_t no_parent = UINT32_MAX;

struct Node {
    Style style;
    std::vector<NodeId> children;
    uint32_t parent = no_parent;
    uint32_t generation = 0;
    bool alive = false;
    Cache cache;
    Layout unrounded;
    Layout rounded;
    uint64_t computations = 0;
    // The pass that last ran this node's layout, and the absolute box its
    // rounded values were last derived from: an unchanged subtree that was not
    // laid out again needs no new rounding.
    uint32_t laid_out_pass = 0;
    Point<float> rounded_from{NAN, NAN};
    Size<float> rounded_size_from{NAN, NAN};
};

struct LayoutTree::Impl {
    std::vector<Node> nodes;
    std::vector<uint32_t> free_slots;
    std::size_t live = 0;
    bool rounding = true;
    uint32_t pass = 0;
    // Whether the next rounding must visit every node (rounded values are stale).
    bool round_everything = true;
    NodeId rounded_root;
    ScratchStack<FlexItem> flex_items;
    ScratchStack<FlexLine> flex_lines;

    Node& at(NodeId id);
    const Node& at(NodeId id) const;
};

// ---- The engine -----------------------------------------------------------

class Engine {
  public:
    Engine(LayoutTree::Impl& tree, const MeasureFunction* measure) : tree_(tree), measure_(measure) {}

    // Lays out or sizes one node through its cache.
    LayoutOutput compute(NodeId node, const LayoutInput& input);
    // Sizes a node (border box) with the given constraints.
    Size<float> measure_size(NodeId node, const OptionalSize& known, const OptionalSize& parent_size,
                             Size<AvailableSpace> available, bool content_size = false,
                             bool height_indefinite = false) {
        return compute(node, {RunMode::compute_size, known, parent_size, available, false, content_size,
                              height_indefinite})
            .size;
    }
    // Fills in the one missing dimension of `child`'s border box `sizes` from
    // the other through `ratio`, clamped by the child's minimum and maximum
    // (`box`). Where its minimum on that axis is auto and it is no scroll
    // container there, the ratio does not make it smaller than its content
    // (capped by its own maximum, not one transferred through the ratio).
    // A block whose margins collapse with its children's (`margins_collapsible`)
    // leaves out of that content the margins that would leave it through its
    // top and bottom. Sizes with both or neither dimension, or without a
    // ratio, come back unchanged.
    OptionalSize with_aspect_ratio(NodeId child, OptionalSize sizes, const std::optional<AspectRatio>& ratio,
                                   const BoxSizes& box, const OptionalSize& parent_size,
                                   Size<AvailableSpace> available, bool margins_collapsible = false);
    void set_location(NodeId id, Point<float> location) { node(id).unrounded.location = location; }
    void hide(NodeId node);

    // Keys met inside a pass come from children lists, which only ever hold
    // live keys (removing a node detaches it), so they are not checked again.
    Node& node(NodeId id) { return tree_.nodes[id.slot()]; }
    const Style& style(NodeId id) { return tree_.nodes[id.slot()].style; }

    // Calls `visit(child, child_style)` for each in-flow child of `container`
    // in order, hiding the children that are not displayed (absolutely
    // positioned ones are laid out apart).
    template <class Visit>
    void for_each_in_flow_child(NodeId container, Visit&& visit) {
        for (NodeId c : node(container).children) {
            const Style& cs = style(c);
            if (cs.display == Display::none) {
                hide(c);
                continue;
            }
            if (cs.position == Position::absolute) continue;
            visit(c, cs);
        }
    }

    // Where an absolutely positioned child without insets on an axis would
    // be: the offset of its margin box from the container's border box, given
    // the child's outer (margin-box) extent on that axis.
    using StaticPosition = FunctionRef<float(NodeId child, Axis axis, float outer_extent)>;

    // A containing block: its origin in the container's border box, and size.
    struct Area {
        Point<float> origin;
        Size<float> size;
    };
    using ContainingBlock = FunctionRef<Area(NodeId child)>;

    // Lays out the absolutely positioned children of a container whose border
    // box is `size`, against its padding box (or, when given, against the
    // containing block `containing_block` names for each child).
    void layout_absolute_children(NodeId container, Size<float> size, const Edges<float>& border,
                                  StaticPosition static_position,
                                  const ContainingBlock* containing_block = nullptr);

  private:
    LayoutOutput run(NodeId node, const LayoutInput& input);
    LayoutOutput dispatch(NodeId node, const LayoutInput& input);
    LayoutOutput leaf(NodeId node, const LayoutInput& input);
    LayoutOutput flex(NodeId node, const LayoutInput& input);
    LayoutOutput grid(NodeId node, const LayoutInput& input);
    LayoutOutput block(NodeId node, const LayoutInput& input);

    LayoutTree::Impl& tree_;
    const MeasureFunction* measure_;
};

}  // namespace vossmer::layout
