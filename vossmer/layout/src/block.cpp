// Block layout: children stacked in the block direction, block-level widths
// filling the container, and vertical margins collapsing between siblings and
// through parents without padding or border.

#include "engine.hpp"

namespace vossmer::layout {

namespace {

// Whether a child's own margins may collapse with its children's: only plain
// block boxes (flex and grid containers start a formatting context of their own).
bool collapses_with_children(const Style& s) {
    return s.display == Display::block;
}

}  // namespace

LayoutOutput Engine::block(NodeId id, const LayoutInput& in) {
    const Style& s = style(id);
    BoxSizes b = resolve_own_box(s, in);
    OptionalSize known = own_size(s, in, b);
    if (in.run_mode == RunMode::compute_size && known.width && known.height && !in.margins_collapsible) {
        LayoutOutput sized;
        sized.size = {*known.width, *known.height};
        return sized;
    }
    const Size<float> pb = b.padding_border;
    const std::vector<NodeId>& children = node(id).children;

    // Width: given, or fit-content from the children's contributions.
    float width;
    if (known.width) {
        width = *known.width;
    } else {
        // A definite height is known to the children while the width is found:
        // a percentage height (and a width through an aspect ratio from it)
        // resolves against it.
        const OptionalSize heights = percentage_base({std::nullopt, content_box(known, pb).height}, in);
        auto contribution = [&](AvailableSpace space) {
            float widest = 0;
            for (NodeId c : children) {
                const Style& cs = style(c);
                if (cs.display == Display::none || cs.position == Position::absolute) continue;
                Edges<float> m = resolve_edges(cs.margin, std::nullopt);
                float w = measure_size(c, {}, heights, {space, AvailableSpace::max_content()}).width;
                widest = std::max(widest, w + m.left + m.right);
            }
            return widest;
        };
        AvailableSpace aw = sub_space(in.available_space.width, sum(b.margin, Axis::horizontal) + pb.width);
        float inner;
        if (aw.kind == AvailableSpace::Kind::min_content) {
            inner = contribution(aw);
        } else {
            inner = contribution(AvailableSpace::max_content());
            if (aw.is_definite() && inner > aw.value)
                inner = std::max(contribution(AvailableSpace::min_content()), aw.value);
        }
        width = std::max(clamp_opt(inner + pb.width, b.min.width, b.max.width), pb.width);
        // A height through the aspect ratio follows the width found.
        if (!known.height && !in.content_size) {
            known.width = width;
            known = with_aspect_ratio(id, known, aspect_of(s, pb), b, in.parent_size, in.available_space,
                                      in.margins_collapsible);
        }
    }
    const float inner_width = std::max(0.0f, width - pb.width);
    const OptionalSize inner{inner_width, sub(known.height, pb.height)};
    const OptionalSize pct = with_ratio_height(percentage_base(inner, in), s, in, width);

    const AvailableSpace avail_height = space_from(
        inner.height, sub_space(in.available_space.height, sum(b.margin, Axis::vertical) + pb.height));
    const bool top_escapes = in.margins_collapsible && b.padding.top + b.border.top == 0;
    const bool bottom_escapes =
        in.margins_collapsible && b.padding.bottom + b.border.bottom == 0 && !known.height;
    LayoutOutput out;
    const float content_top = b.border.top + b.padding.top;
    float cursor = content_top;
    CollapsibleMargin pending;
    bool at_top = true;                              // no in-flow content placed yet
    std::vector<std::pair<NodeId, float>> static_y;  // absolutely positioned children

    for (NodeId c : children) {
        const Style& cs = style(c);
        if (cs.display == Display::none) {
            hide(c);
            continue;
        }
        if (cs.position == Position::absolute) {
            // It would follow what is above it, margins included.
            if (in.run_mode == RunMode::perform_layout)
                static_y.emplace_back(c, cursor + (at_top && top_escapes ? 0 : pending.resolve()));
            continue;
        }
        BoxSizes cb = resolve_box(cs, pct);
        Edges<std::optional<float>> m = resolve_edges_auto(cs.margin, inner_width);
        OptionalSize ck{clamp_opt(cb.size.width, cb.min.width, cb.max.width),
                        clamp_opt(cb.size.height, cb.min.height, cb.max.height)};
        const std::optional<AspectRatio> ratio = aspect_of(cs, cb.padding_border);
        const Size<AvailableSpace> child_space{AvailableSpace::definite(inner_width), avail_height};
        // A height through the ratio that the content made larger is not the
        // one percentages inside resolve against: the ratio's is.
        const bool height_through_ratio = ratio && !ck.height;
        const bool collapsible = collapses_with_children(cs);
        ck = with_aspect_ratio(c, ck, ratio, cb, pct, child_space, collapsible);
        float ml = m.left.value_or(0), mr = m.right.value_or(0);
        if (!ck.width) {
            ck.width = std::max(clamp_opt(inner_width - ml - mr, cb.min.width, cb.max.width),
                                cb.padding_border.width);
            ck = with_aspect_ratio(c, ck, ratio, cb, pct, child_space, collapsible);
        }
        // Auto margins share the free space (a filling width held back by its
        // maximum leaves some); with none left they are zero.
        const float free = std::max(0.0f, inner_width - *ck.width - ml - mr);
        if (!m.left && !m.right)
            ml = free / 2;
        else if (!m.left)
            ml = free;
        LayoutInput ci{in.run_mode,
                       ck,
                       pct,
                       {AvailableSpace::definite(inner_width), avail_height},
                       collapsible,
                       false,
                       height_through_ratio};
        LayoutOutput co = compute(c, ci);
        CollapsibleMargin top = CollapsibleMargin::from(m.top.value_or(0)).collapse(co.top_margin);
        CollapsibleMargin bottom = CollapsibleMargin::from(m.bottom.value_or(0)).collapse(co.bottom_margin);
        float y;
        if (co.collapses_through) {
            // Its border edge sits below the margins above it and its own top
            // margin; its bottom margin only joins those that follow.
            const CollapsibleMargin above = pending.collapse(top);
            pending = above.collapse(bottom);
            y = cursor + (at_top && top_escapes ? 0 : above.resolve());
            if (at_top && top_escapes) out.top_margin = pending;
        } else {
            pending = pending.collapse(top);
            if (at_top && top_escapes) {
                out.top_margin = pending;
            } else {
                cursor += pending.resolve();
            }
            y = cursor;
            cursor += co.size.height;
            pending = bottom;
            at_top = false;
        }
        if (in.run_mode == RunMode::perform_layout) {
            Node& n = node(c);
            n.unrounded.size = co.size;
            n.unrounded.location = {b.border.left + b.padding.left + ml, y};
        }
        if (!out.first_baseline && co.first_baseline) out.first_baseline = y + *co.first_baseline;
    }

    if (at_top && top_escapes && bottom_escapes && pb.height == 0) {
        // Nothing in flow separates the top margin from the bottom one.
        out.collapses_through = true;
        out.top_margin = out.bottom_margin = pending;
    } else if (bottom_escapes) {
        out.bottom_margin = pending;
    } else {
        cursor += pending.resolve();
    }
    float height = known.height.value_or(std::max(
        clamp_opt(cursor + b.padding.bottom + b.border.bottom, b.min.height, b.max.height), pb.height));
    if (out.collapses_through && height > 0) out.collapses_through = false;
    out.size = {width, height};
    if (in.run_mode == RunMode::perform_layout && !static_y.empty()) {
        // A child without insets is aligned by its own alignment within the
        // rectangle its static position gives: the content box's width
        // across, a line of no height at its place down.
        auto static_position = [&](NodeId child, Axis axis, float outer) {
            const Style& cs = style(child);
            const std::optional<AlignItems> align =
                axis == Axis::horizontal ? cs.justify_self : cs.align_self;
            float start = content_top, extent = 0;
            if (axis == Axis::horizontal) {
                start = b.border.left + b.padding.left;
                extent = inner_width;
            } else {
                for (const auto& [c, y] : static_y)
                    if (c == child) start = y;
            }
            switch (align.value_or(AlignItems::start)) {
                case AlignItems::end:
                case AlignItems::flex_end:
                    return start + extent - outer;
                case AlignItems::center:
                    return start + (extent - outer) / 2;
                default:
                    return start;
            }
        };
        layout_absolute_children(id, out.size, b.border, static_position);
    }
    return out;
}

}  // namespace vossmer::layout
