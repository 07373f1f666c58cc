// The per-node entry point (cache, dispatch), leaves and absolutely positioned
// boxes.

#include "engine.hpp"

namespace vossmer::layout {

namespace {

// A box with a ratio and an auto width takes its height's minimum (its
// padding and border at least) and maximum through the ratio as its width's,
// where its own minimum or maximum width is auto; a transferred minimum stays
// within the maximum width, a transferred maximum above the minimum width.
void transfer_height_limits(const Style& style, BoxSizes& b) {
    const std::optional<AspectRatio> ratio = aspect_of(style, b.padding_border);
    if (!ratio || !style.size.width.is_auto()) return;
    if (style.min_size.width.is_auto()) {
        const float low = ratio->width_from(std::max(b.min.height.value_or(0.0f), b.padding_border.height));
        b.min.width = b.max.width ? std::min(low, *b.max.width) : low;
    }
    if (style.max_size.width.is_auto() && b.max.height) {
        const float high = ratio->width_from(*b.max.height);
        b.max.width = std::max(high, b.min.width.value_or(0.0f));
    }
}

}  // namespace

BoxSizes resolve_box(const Style& style, const OptionalSize& parent_size) {
    BoxSizes b;
    b.padding = resolve_edges(style.padding, parent_size.width);
    b.border = resolve_edges(style.border, parent_size.width);
    b.margin = resolve_edges(style.margin, parent_size.width);
    b.padding_border = {b.padding.left + b.padding.right + b.border.left + b.border.right,
                        b.padding.top + b.padding.bottom + b.border.top + b.border.bottom};
    b.size = resolve_size(style.size, parent_size);
    b.min = resolve_size(style.min_size, parent_size);
    b.max = resolve_size(style.max_size, parent_size);
    for (Axis a : {Axis::horizontal, Axis::vertical}) {
        float pb = b.padding_border.get(a);
        if (style.box_sizing == BoxSizing::content_box) {
            b.size.get(a) = add(b.size.get(a), pb);
            b.min.get(a) = add(b.min.get(a), pb);
            b.max.get(a) = add(b.max.get(a), pb);
        }
        // A border box is never smaller than its padding and border.
        if (b.size.get(a)) b.size.get(a) = std::max(*b.size.get(a), pb);
        if (b.max.get(a)) b.max.get(a) = std::max(*b.max.get(a), pb);
    }
    transfer_height_limits(style, b);
    return b;
}

BoxSizes resolve_own_box(const Style& style, const LayoutInput& input) {
    BoxSizes b = resolve_box(style, input.parent_size);
    if (input.content_size) b.size = b.min = b.max = {};
    return b;
}

OptionalSize own_size(const Style& style, const LayoutInput& input, const BoxSizes& box) {
    OptionalSize size = input.known_dimensions;
    for (Axis a : {Axis::horizontal, Axis::vertical})
        if (!size.get(a)) size.get(a) = clamp_opt(box.size.get(a), box.min.get(a), box.max.get(a));
    // A content size is the content's alone: the ratio does not set it.
    if ((size.width && size.height) || input.content_size) return size;
    OptionalSize ratio = apply_aspect_ratio(size, aspect_of(style, box.padding_border));
    for (Axis a : {Axis::horizontal, Axis::vertical})
        if (!size.get(a) && ratio.get(a))
            size.get(a) = clamp_opt(ratio.get(a), box.min.get(a), box.max.get(a));
    return size;
}

std::optional<float> ratio_percentage_height(const Style& style, const LayoutInput& input, float width) {
    const BoxSizes b = resolve_box(style, input.parent_size);
    if (b.size.height) return std::nullopt;
    const std::optional<AspectRatio> ratio = aspect_of(style, b.padding_border);
    if (!ratio) return std::nullopt;
    const float h = clamp_opt(ratio->height_from(width), b.min.height, b.max.height);
    return std::max(0.0f, h - b.padding_border.height);
}

namespace {

bool same_key(const LayoutInput& a, const LayoutInput& b) {
    return a.known_dimensions == b.known_dimensions && a.parent_size == b.parent_size &&
           a.available_space == b.available_space && a.margins_collapsible == b.margins_collapsible &&
           a.content_size == b.content_size && a.height_indefinite == b.height_indefinite;
}

}  // namespace

LayoutOutput Engine::compute(NodeId id, const LayoutInput& input) {
    Node& n = node(id);
    if (input.run_mode == RunMode::compute_size && input.known_dimensions.width &&
        input.known_dimensions.height && !input.margins_collapsible) {
        // Nothing left to compute (a hidden node reports zero).
        LayoutOutput sized;
        if (n.style.display != Display::none)
            sized.size = {*input.known_dimensions.width, *input.known_dimensions.height};
        return sized;
    }
    Cache& cache = n.cache;
    // A sizing run reports no baseline, whatever served it.
    auto answer = [&](LayoutOutput out) {
        if (input.run_mode == RunMode::compute_size) out.first_baseline.reset();
        return out;
    };
    if (cache.final_layout && same_key(cache.final_layout->input, input))
        return answer(cache.final_layout->output);
    if (input.run_mode != RunMode::perform_layout) {
        for (const auto& e : cache.sizes)
            if (e && same_key(e->input, input) &&
                (input.run_mode == RunMode::compute_size || e->input.run_mode == RunMode::compute_baseline))
                return answer(e->output);
    }
    ++n.computations;
    if (input.run_mode == RunMode::perform_layout) n.laid_out_pass = tree_.pass;
    LayoutOutput out = run(id, input);
    // `n` is still valid: a pass never adds or removes nodes.
    if (input.run_mode == RunMode::perform_layout) {
        cache.final_layout = CacheEntry{input, out};
    } else {
        cache.sizes[cache.next_slot] = CacheEntry{input, out};
        cache.next_slot = static_cast<uint8_t>((cache.next_slot + 1) % Cache::size_slots);
    }
    return answer(out);
}

OptionalSize Engine::with_aspect_ratio(NodeId child, OptionalSize sizes,
                                       const std::optional<AspectRatio>& ratio, const BoxSizes& box,
                                       const OptionalSize& parent_size, Size<AvailableSpace> available,
                                       bool margins_collapsible) {
    if (!ratio || sizes.width.has_value() == sizes.height.has_value()) return sizes;
    const Axis axis = sizes.width ? Axis::vertical : Axis::horizontal;
    const Axis given = other(axis);
    float v = clamp_opt(ratio->along(axis, *sizes.get(given)), box.min.get(axis), box.max.get(axis));
    const Style& s = style(child);
    // A height property that is set (a percentage of an unknown height)
    // takes that floor away.
    const bool height_set = axis == Axis::vertical && !s.size.height.is_auto();
    if (s.min_size.get(axis).is_auto() && !height_set && !is_scroll_container(s, axis)) {
        OptionalSize known;
        known.get(given) = sizes.get(given);
        if (axis == Axis::horizontal) available.width = AvailableSpace::min_content();
        const float content =
            compute(child, {RunMode::compute_size, known, parent_size, available,
                            margins_collapsible && axis == Axis::vertical, true, axis == Axis::vertical})
                .size.get(axis);
        // Only the box's own maximum caps it, not one the ratio transfers
        // from the other axis.
        const std::optional<float> own_max =
            s.max_size.get(axis).is_auto() ? std::nullopt : box.max.get(axis);
        v = std::max(v, own_max ? std::min(content, *own_max) : content);
    }
    sizes.get(axis) = v;
    return sizes;
}

LayoutOutput Engine::run(NodeId id, const LayoutInput& input) {
    const Node& n = node(id);
    if (n.style.display == Display::none) {
        hide(id);
        return {};
    }
    // A percentage height of a height not known counts as zero when the
    // width follows from it through the aspect ratio: the width is then the
    // content's min-content width (where the minimum width is automatic).
    // Its max-content width is asked for as that of an auto height.
    if (n.style.aspect_ratio && !input.content_size && !input.known_dimensions.width &&
        !input.known_dimensions.height && n.style.size.width.is_auto() &&
        n.style.size.height.kind == Dimension::Kind::percent && !input.parent_size.height &&
        input.available_space.width.kind != AvailableSpace::Kind::max_content) {
        const BoxSizes b = resolve_own_box(n.style, input);
        const std::optional<AspectRatio> ratio = aspect_of(n.style, b.padding_border);
        if (ratio) {
            const float height =
                std::max(clamp_opt(0.0f, b.min.height, b.max.height), b.padding_border.height);
            float width = ratio->width_from(height);
            if (n.style.min_size.width.is_auto() && !is_scroll_container(n.style, Axis::horizontal)) {
                Size<AvailableSpace> narrowest = input.available_space;
                narrowest.width = AvailableSpace::min_content();
                width = std::max(width, measure_size(id, {}, input.parent_size, narrowest, true).width);
            }
            LayoutInput adjusted = input;
            adjusted.known_dimensions.width =
                std::max(clamp_opt(width, b.min.width, b.max.width), b.padding_border.width);
            return run(id, adjusted);
        }
    }
    // A size that only follows from the aspect ratio does not go below the
    // content: the box is laid out with the larger size as its own.
    if (n.style.aspect_ratio && !input.content_size) {
        const BoxSizes b = resolve_own_box(n.style, input);
        OptionalSize given = input.known_dimensions;
        for (Axis a : {Axis::horizontal, Axis::vertical})
            if (!given.get(a)) given.get(a) = clamp_opt(b.size.get(a), b.min.get(a), b.max.get(a));
        const std::optional<AspectRatio> ratio = aspect_of(n.style, b.padding_border);
        const OptionalSize plain = own_size(n.style, input, b);
        const OptionalSize floored = with_aspect_ratio(id, given, ratio, b, input.parent_size,
                                                       input.available_space, input.margins_collapsible);
        if (floored != plain) {
            LayoutInput adjusted = input;
            adjusted.known_dimensions = floored;
            return dispatch(id, adjusted);
        }
    }
    return dispatch(id, input);
}

LayoutOutput Engine::dispatch(NodeId id, const LayoutInput& input) {
    const Node& n = node(id);
    // A grid's tracks give it a size even without items.
    const bool tracks = !n.style.grid_template_columns.empty() || !n.style.grid_template_rows.empty();
    if (n.children.empty() && !(n.style.display == Display::grid && tracks)) return leaf(id, input);
    switch (n.style.display) {
        case Display::flex:
            return flex(id, input);
        case Display::grid:
            return grid(id, input);
        case Display::block:
            return block(id, input);
        case Display::none:
            break;
    }
    return {};
}

void Engine::hide(NodeId id) {
    Node& n = node(id);
    n.unrounded = {};
    // The zeroed boxes are not what the cached layouts placed: a subtree shown
    // again must be laid out again, and rounded again now.
    n.cache.clear();
    n.rounded_from = {NAN, NAN};
    for (NodeId c : n.children)
        hide(c);
}

LayoutOutput Engine::leaf(NodeId id, const LayoutInput& in) {
    const Style& s = style(id);
    BoxSizes b = resolve_own_box(s, in);
    OptionalSize size = own_size(s, in, b);
    const std::optional<AspectRatio> ratio = aspect_of(s, b.padding_border);

    LayoutOutput out;
    bool auto_height = !size.height;
    if (!size.width || !size.height) {
        OptionalSize known = without_padding_border(size, b.padding_border);
        Size<AvailableSpace> avail;
        for (Axis a : {Axis::horizontal, Axis::vertical}) {
            float outside = sum(b.margin, a) + b.padding_border.get(a);
            avail.get(a) = content_space(known.get(a), in.available_space.get(a), outside);
            if (avail.get(a).is_definite()) avail.get(a).value = std::max(0.0f, avail.get(a).value);
        }
        Size<float> content;
        if (!known.width && avail.width.is_definite()) {
            // An auto width in definite space is fit-content: the max-content
            // width when it fits, else the space, but not below min-content.
            Size<AvailableSpace> intrinsic = avail;
            intrinsic.width = AvailableSpace::max_content();
            content = (*measure_)(known, intrinsic, id);
            if (content.width > avail.width.value) {
                intrinsic.width = AvailableSpace::min_content();
                float min_width = (*measure_)(known, intrinsic, id).width;
                OptionalSize fixed = known;
                fixed.width = std::max(min_width, avail.width.value);
                content = (*measure_)(fixed, avail, id);
                content.width = *fixed.width;
            }
        } else {
            content = (*measure_)(known, avail, id);
        }
        if (!size.width) {
            size.width = clamp_opt(content.width + b.padding_border.width, b.min.width, b.max.width);
            // A width held by its minimum or maximum is the one the content
            // is laid out in.
            if (!size.height && std::abs(*size.width - b.padding_border.width - content.width) > 1e-3f) {
                OptionalSize fixed = known;
                fixed.width = std::max(0.0f, *size.width - b.padding_border.width);
                content.height = (*measure_)(fixed, avail, id).height;
            }
        }
        if (!size.height) {
            const bool through_ratio =
                ratio && !in.content_size && !in.known_dimensions.width && !b.size.width;
            if (through_ratio)
                size.height = ratio->height_from(*size.width);
            else
                size.height = content.height + b.padding_border.height;
            size.height =
                std::max(clamp_opt(*size.height, b.min.height, b.max.height), b.padding_border.height);
            // A height raised by its minimum (or its padding) carries the width
            // along through the ratio.
            if (through_ratio && *size.height > ratio->height_from(*size.width) + 1e-3f)
                size.width = clamp_opt(std::max(*size.width, ratio->width_from(*size.height)), std::nullopt,
                                       b.max.width);
            // Not below the content's height, as for boxes with children; that
            // floor leaves the width as it is.
            if (through_ratio && s.min_size.height.is_auto() && s.size.height.is_auto() &&
                !is_scroll_container(s, Axis::vertical)) {
                float floor = content.height + b.padding_border.height;
                if (!s.max_size.height.is_auto() && b.max.height) floor = std::min(floor, *b.max.height);
                size.height = std::max(*size.height, floor);
            }
        }
    }
    out.size = {std::max(*size.width, b.padding_border.width),
                std::max(*size.height, b.padding_border.height)};
    // An empty block lets its margins collapse through it; flex and grid
    // containers start formatting contexts of their own and do not.
    out.collapses_through =
        s.display == Display::block && auto_height && out.size.height == 0 && b.padding_border.height == 0;
    return out;
}

void Engine::layout_absolute_children(NodeId container, Size<float> size, const Edges<float>& border,
                                      StaticPosition static_position,
                                      const ContainingBlock* containing_block) {
    const Area padding_box{
        {border.left, border.top},
        {size.width - border.left - border.right, size.height - border.top - border.bottom}};
    // The children vector is not changed during layout, so iterating it is safe.
    const std::vector<NodeId>& children = node(container).children;
    for (NodeId child : children) {
        const Style& s = style(child);
        if (s.position != Position::absolute) continue;
        if (s.display == Display::none) {
            hide(child);
            continue;
        }
        const Area area = containing_block ? (*containing_block)(child) : padding_box;
        const Size<float> cb = area.size;
        const OptionalSize cb_opt{cb.width, cb.height};
        BoxSizes b = resolve_box(s, cb_opt);
        const std::optional<AspectRatio> ratio = aspect_of(s, b.padding_border);
        const Size<AvailableSpace> cb_space{AvailableSpace::definite(cb.width),
                                            AvailableSpace::definite(cb.height)};
        Edges<std::optional<float>> inset{s.inset.top.resolve(cb.height), s.inset.right.resolve(cb.width),
                                          s.inset.bottom.resolve(cb.height), s.inset.left.resolve(cb.width)};
        // A box with a ratio whose height does not follow from its width (the
        // style gives it, or it stretches between both vertical insets) could
        // take its width through the ratio: its automatic minimum width is
        // then the content's min-content width (within its own maximum), also
        // where the style gives the width. Its height follows the width that
        // minimum leaves when only the insets set it.
        const bool stretched_height =
            inset.top && inset.bottom && (!s.align_self || s.align_self == AlignItems::stretch);
        if (ratio && (b.size.height || stretched_height) && s.min_size.width.is_auto() &&
            !is_scroll_container(s, Axis::horizontal)) {
            const float content =
                measure_size(child, {}, cb_opt, {AvailableSpace::min_content(), cb_space.height}, true).width;
            const std::optional<float> own_max = s.max_size.width.is_auto() ? std::nullopt : b.max.width;
            b.min.width = max_opt(b.min.width, own_max ? std::min(content, *own_max) : content);
        }
        Edges<std::optional<float>> margin = resolve_edges_auto(s.margin, cb.width);
        OptionalSize known{clamp_opt(b.size.width, b.min.width, b.max.width),
                           clamp_opt(b.size.height, b.min.height, b.max.height)};
        const bool height_given = known.height.has_value();
        known = with_aspect_ratio(child, known, ratio, b, cb_opt, cb_space);
        // Its own alignment on an axis, where it gives one other than stretch:
        // a box with both insets is then sized to its content and aligned
        // between them.
        auto alignment = [&](Axis a) -> std::optional<AlignItems> {
            std::optional<AlignItems> v = a == Axis::vertical ? s.align_self : s.justify_self;
            if (v == AlignItems::stretch) return std::nullopt;
            return v;
        };
        Size<bool> filled{};  // an auto size that fills the space between the insets
        // With a ratio and neither size given, the height between the
        // vertical insets gives the width through the ratio, floored by the
        // content's min-content width; a width the content floors gives the
        // height through the ratio instead.
        const bool width_through_ratio = ratio && !known.width && !known.height &&
                                         !(inset.left && inset.right && !alignment(Axis::horizontal));
        for (Axis a : {Axis::horizontal, Axis::vertical}) {
            if (!known.get(a) && inset.start(a) && inset.end(a) && !alignment(a)) {
                filled.get(a) = true;
                float m = margin.start(a).value_or(0) + margin.end(a).value_or(0);
                // Insets wider than the containing block leave no room, not less.
                known.get(a) = std::max(
                    clamp_opt(cb.get(a) - *inset.start(a) - *inset.end(a) - m, b.min.get(a), b.max.get(a)),
                    b.padding_border.get(a));
            }
        }
        known = with_aspect_ratio(child, known, ratio, b, cb_opt, cb_space);
        if (width_through_ratio && filled.height && *known.width > ratio->width_from(*known.height) + 1e-3f) {
            known.height = std::max(clamp_opt(ratio->height_from(*known.width), b.min.height, b.max.height),
                                    b.padding_border.height);
            filled.height = false;
        }
        Size<AvailableSpace> avail{
            AvailableSpace::definite(cb.width - inset.left.value_or(0) - inset.right.value_or(0)),
            AvailableSpace::definite(cb.height - inset.top.value_or(0) - inset.bottom.value_or(0))};
        // Without insets, the space a box is sized in follows from where its
        // static position aligns it: at the start, from there to the
        // containing block's end; at the end, from the containing block's
        // start to there; centred, as much on both sides as the nearer
        // containing block edge leaves.
        for (Axis a : {Axis::horizontal, Axis::vertical}) {
            if (inset.start(a) || inset.end(a)) continue;
            const float at = static_position(child, a, 0);
            const float moved = at - static_position(child, a, 1);  // per pixel of the box's extent
            const float low = area.origin.get(a), high = low + cb.get(a);
            float space;
            if (std::abs(moved) < 1e-3f)
                space = high - at;
            else if (std::abs(moved - 1) < 1e-3f)
                space = at - low;
            else if (std::abs(moved - 0.5f) < 1e-3f)
                space = 2 * std::min(at - low, high - at);
            else
                continue;
            avail.get(a).value = std::max(0.0f, space);
        }
        // A height through the ratio that the content made larger is not the
        // one percentages inside resolve against: the ratio's is.
        const bool height_through_ratio = ratio && !height_given && !filled.height;
        LayoutOutput out = compute(
            child, {RunMode::perform_layout, known, cb_opt, avail, false, false, height_through_ratio});
        Size<float> box = out.size;
        if (known.width) box.width = *known.width;
        if (known.height) box.height = *known.height;
        node(child).unrounded.size = box;

        Point<float> location;
        for (Axis a : {Axis::horizontal, Axis::vertical}) {
            float start = area.origin.get(a);
            float extent = box.get(a);
            std::optional<float> ms = margin.start(a), me = margin.end(a);
            if (inset.start(a) && inset.end(a) && (!ms || !me)) {
                // Auto margins share what the insets and the size leave free;
                // insets wider than the containing block leave a space of zero.
                float free = std::max(0.0f, cb.get(a) - *inset.start(a) - *inset.end(a)) - extent -
                             ms.value_or(0) - me.value_or(0);
                if (filled.get(a) && free < 0) {
                    // A filling size floored above the space leaves its auto
                    // margins at zero: the end inset gives way.
                    ms = ms.value_or(0), me = me.value_or(0);
                } else if (!ms && !me) {
                    if (free < 0 && a == Axis::horizontal)
                        ms = 0, me = free;
                    else
                        ms = free / 2, me = free / 2;
                } else if (!ms) {
                    ms = free;
                } else {
                    me = free;
                }
            }
            float m_start = ms.value_or(0), m_end = me.value_or(0);
            float aligned = 0;  // from the start inset, when both are given
            if (inset.start(a) && inset.end(a) && ms && me) {
                const float free = cb.get(a) - *inset.start(a) - *inset.end(a) - extent - m_start - m_end;
                switch (alignment(a).value_or(AlignItems::start)) {
                    case AlignItems::end:
                    case AlignItems::flex_end:
                        aligned = free;
                        break;
                    case AlignItems::center:
                        aligned = free / 2;
                        break;
                    default:
                        break;
                }
                // An aligned box that overflows the space between its insets
                // stays inside that space joined with the container's padding
                // box (a grid area's too) where it can, and at the start of
                // both where it cannot.
                if (free < 0 && alignment(a)) {
                    const float outer = extent + m_start + m_end;
                    const float box_start = padding_box.origin.get(a) - area.origin.get(a);
                    const float box_end = box_start + padding_box.size.get(a);
                    const float low = std::min(box_start, *inset.start(a));
                    const float high = std::max(box_end, cb.get(a) - *inset.end(a));
                    const float from_start = *inset.start(a) + aligned;
                    aligned = std::max(std::min(from_start, high - outer), low) - *inset.start(a);
                }
            }
            if (inset.start(a))
                location.get(a) = start + *inset.start(a) + m_start + aligned;
            else if (inset.end(a))
                location.get(a) = start + cb.get(a) - *inset.end(a) - m_end - extent;
            else
                location.get(a) = static_position(child, a, extent + m_start + m_end) + m_start;
        }
        set_location(child, location);
    }
}

}  // namespace vossmer::layout
