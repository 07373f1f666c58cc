// The CSS flexbox layout algorithm: flex base sizes, line breaking, resolving
// flexible lengths with the min/max freeze loop, cross sizing with stretch and
// baselines, and main- and cross-axis alignment.

#include "engine.hpp"

namespace vossmer::layout {

namespace {

bool is_row(FlexDirection d) {
    return d == FlexDirection::row || d == FlexDirection::row_reverse;
}
bool is_reverse(FlexDirection d) {
    return d == FlexDirection::row_reverse || d == FlexDirection::column_reverse;
}

// Offset of the first box and extra space between boxes for a content
// distribution value, with CSS fallbacks for negative free space.
void distribute(std::optional<AlignContent> value, float free, std::size_t count, bool reversed, float& first,
                float& between) {
    first = 0;
    between = 0;
    AlignContent v = value.value_or(AlignContent::flex_start);
    if (v == AlignContent::stretch) v = AlignContent::flex_start;
    // The distributed values fall back to flex-start (space-between) or
    // center (the others) for a single box; boxes that overflow stay at the
    // start: the flex start for space-between, the physical start for the
    // others, whose centring is safe.
    const bool distributed = v == AlignContent::space_between || v == AlignContent::space_around ||
                             v == AlignContent::space_evenly;
    if (distributed && free < 0)
        v = v == AlignContent::space_between ? AlignContent::flex_start : AlignContent::start;
    else if (distributed && count <= 1)
        v = v == AlignContent::space_between ? AlignContent::flex_start : AlignContent::center;
    if (reversed) {
        // `start` and `end` follow the writing mode, not the flex direction.
        if (v == AlignContent::start)
            v = AlignContent::flex_end;
        else if (v == AlignContent::end)
            v = AlignContent::flex_start;
    }
    const Distribution d = distribution_offsets(v, free, count);
    first = d.first;
    between = d.between;
}

// One run of the flex algorithm over a container: what is known of the
// container, and its items and lines as the passes fill them in, in the order
// of the CSS flex layout algorithm (the step numbers in the comments are its).
struct FlexRun {
    Engine& engine;
    NodeId id;
    const LayoutInput& in;
    const Style& s;
    const bool row;
    const bool reversed;
    const bool wrap;
    const bool wrap_reverse;
    const Axis main;
    const Axis cross;
    const BoxSizes& b;
    const OptionalSize& known;
    const Size<float> pb;
    OptionalSize inner;  // the content box as far as it is known
    OptionalSize inner_min;
    OptionalSize inner_max;
    Size<AvailableSpace> avail;
    OptionalSize pct;  // what the items' percentages resolve against
    float main_gap = 0;
    float cross_gap = 0;
    AlignItems container_align = AlignItems::stretch;
    std::vector<FlexItem>& items;
    std::vector<FlexLine>& lines;

    // Filled in by the passes.
    float sum_hypothetical = 0;
    float gaps_total = 0;
    float inner_main = 0;
    bool any_baseline = false;
    float lines_cross = 0;
    float cross_gaps = 0;
    float inner_cross = 0;
    Size<float> size;  // the container's border box, once sized

    FlexRun(Engine& engine, NodeId id, const LayoutInput& in, const BoxSizes& b, const OptionalSize& known,
            std::vector<FlexItem>& items, std::vector<FlexLine>& lines)
        : engine(engine),
          id(id),
          in(in),
          s(engine.style(id)),
          row(is_row(s.flex_direction)),
          reversed(is_reverse(s.flex_direction)),
          wrap(s.flex_wrap != FlexWrap::no_wrap),
          wrap_reverse(s.flex_wrap == FlexWrap::wrap_reverse),
          main(row ? Axis::horizontal : Axis::vertical),
          cross(other(main)),
          b(b),
          known(known),
          pb(b.padding_border),
          items(items),
          lines(lines) {
        resolve_available_space();
    }

    // Step 2: the available main and cross space for the items.
    void resolve_available_space() {
        inner = content_box(known, pb);
        inner_min = without_padding_border(b.min, pb);
        inner_max = without_padding_border(b.max, pb);
        for (Axis a : {Axis::horizontal, Axis::vertical}) {
            avail.get(a) =
                content_space(inner.get(a), in.available_space.get(a), sum(b.margin, a) + pb.get(a));
            if (!inner.get(a) && avail.get(a).is_definite())
                avail.get(a).value =
                    clamp_opt(std::max(0.0f, avail.get(a).value), inner_min.get(a), inner_max.get(a));
        }
        pct = with_ratio_height(percentage_base(inner, in), s, in, known.width);
        main_gap = s.gap.get(main).resolve(pct.get(main)).value_or(0.0f);
        cross_gap = s.gap.get(cross).resolve(pct.get(cross)).value_or(0.0f);
        container_align = s.align_items.value_or(AlignItems::stretch);
    }

    float outer_main(const FlexItem& it, float v) const { return v + sum(it.margin, main); }

    // Whether an item's height is not definite for its children: it is unless
    // the style gives it, or it is stretched, or it is the flexed height in a
    // column of definite height or of a definite flex basis.
    bool height_indefinite(const FlexItem& it, bool stretched) const {
        if (!row && !pct.height) {
            // In a column of indefinite height, the height an item flexes to
            // is definite where its flex basis is.
            if (it.style->flex_basis.is_auto()) return !it.size.height;
            return !it.style->flex_basis.resolve(std::nullopt);
        }
        if (it.size.height) return false;
        // A stretched item is laid out again with its stretched height taken
        // as definite, so that percentages inside it resolve; with an aspect
        // ratio in a container of indefinite height, the height through the
        // ratio is the definite one.
        if (row) return !stretched || (it.ratio && !pct.height);
        return false;
    }

    std::optional<float> stretched_cross(const FlexItem& it) const {
        // An item that will be stretched across a definite single line knows its
        // cross size before its line is built. A cross size the container was
        // only given by its parent's layout, not definite for its content,
        // does not count.
        if (it.align != AlignItems::stretch || !it.style->size.get(cross).is_auto() || !pct.get(cross) ||
            wrap)
            return std::nullopt;
        if (!it.margin_auto.start(cross) || !it.margin_auto.end(cross)) return std::nullopt;
        return clamp_opt(*pct.get(cross) - sum(it.margin, cross), it.min.get(cross), it.max.get(cross));
    }

    // An item's cross size before its line is built, where its style or a
    // stretch across a definite single line fixes it.
    std::optional<float> known_cross(const FlexItem& it) const {
        if (it.size.get(cross)) return clamp_opt(it.size.get(cross), it.min.get(cross), it.max.get(cross));
        return stretched_cross(it);
    }

    // The width a column item takes in the container's, within its minimum
    // and maximum. A percentage height the column cannot resolve is auto
    // here: an item with a ratio fits its width to its content.
    float fitted_width(FlexItem& it) {
        if (!it.fitted_width) {
            const bool unresolved_height = it.ratio && !it.size.height && !it.style->size.height.is_auto() &&
                                           it.style->size.width.is_auto();
            if (unresolved_height) {
                it.fitted_width = content_fitted_width(it);
            } else {
                Size<AvailableSpace> fit{avail.width, AvailableSpace::max_content()};
                it.fitted_width = engine.measure_size(it.id, {}, pct, fit).width;
            }
        }
        return *it.fitted_width;
    }
    // The width an item of auto width would take in the container's were its
    // height auto too: its content's, within its minimum and maximum.
    float content_fitted_width(const FlexItem& it) {
        Size<AvailableSpace> fit{avail.width, AvailableSpace::max_content()};
        const float content = engine.measure_size(it.id, {}, pct, fit, true).width;
        return std::max(clamp_opt(content, it.min.width, it.max.width), it.padding_border.width);
    }

    // An item's content size along the main axis in `main_space` (min- or
    // max-content), its cross size as far as `item_known` gives it.
    float measure_main(FlexItem& it, OptionalSize item_known, AvailableSpace main_space) {
        // A column lays an item out in its width before it asks for its
        // height: the width the item takes in the container's, within its
        // minimum and maximum, so that percentages inside it resolve.
        if (!row && !item_known.width) item_known.width = fitted_width(it);
        Size<AvailableSpace> item_avail;
        item_avail.get(cross) = avail.get(cross);
        item_avail.get(main) = main_space;
        return engine
            .measure_size(it.id, item_known, pct, item_avail, true, row && height_indefinite(it, true))
            .get(main);
    }

    // An item's min-content main size (content only) and its automatic
    // minimum: the smaller of the specified size and the min-content size,
    // never above the maximum. Measured only where it can matter.
    float min_content_of(FlexItem& it) {
        if (it.min_content) return *it.min_content;
        OptionalSize item_known;
        item_known.get(cross) = known_cross(it);
        // A column item with a ratio is as tall at its min-content as the
        // ratio makes it in the width it takes with an auto height, or as
        // its content in that width where that is taller.
        if (!row && it.ratio && !item_known.width && it.style->size.width.is_auto()) {
            if (it.size.height) {
                OptionalSize at_width;
                at_width.width = content_fitted_width(it);
                const float v = std::max(it.ratio->height_from(*at_width.width),
                                         measure_main(it, at_width, AvailableSpace::min_content()));
                it.min_content = v;
                return v;
            }
            item_known.width = fitted_width(it);
        }
        // With an aspect ratio and a definite cross size, the size through the
        // ratio, but not below the content's own (also beside a main size the
        // style gives, whether the cross size is given or stretched: the
        // automatic minimum is then the smaller of the two).
        float v;
        if (it.ratio && item_known.get(cross)) {
            Size<AvailableSpace> item_avail;
            item_avail.get(cross) = avail.get(cross);
            item_avail.get(main) = AvailableSpace::min_content();
            v = *engine.with_aspect_ratio(it.id, item_known, it.ratio, BoxSizes{}, pct, item_avail).get(main);
        } else {
            v = measure_main(it, item_known, AvailableSpace::min_content());
            // A box with a ratio is at least as tall as its padding and
            // border, and so at least as wide as the ratio makes that.
            if (it.ratio && row) v = std::max(v, it.ratio->width_from(it.padding_border.height));
        }
        it.min_content = v;
        return v;
    }
    // An item's max-content main size, through its aspect ratio where its
    // cross size is known (never below its content).
    float max_content_of(FlexItem& it, const OptionalSize& item_known) {
        if (it.ratio && item_known.get(cross)) {
            Size<AvailableSpace> item_avail;
            item_avail.get(cross) = avail.get(cross);
            item_avail.get(main) = AvailableSpace::max_content();
            return *engine.with_aspect_ratio(it.id, item_known, it.ratio, BoxSizes{}, pct, item_avail)
                        .get(main);
        }
        return measure_main(it, item_known, AvailableSpace::max_content());
    }
    void resolve_min(FlexItem& it) {
        if (it.min_resolved) return;
        it.min_resolved = true;
        float automatic = min_content_of(it);
        if (it.size.get(main)) automatic = std::min(automatic, *it.size.get(main));
        if (it.max_main) automatic = std::min(automatic, *it.max_main);
        // A minimum through the aspect ratio holds beside the automatic one.
        it.min_main = std::max({automatic, it.padding_border.get(main), it.min.get(main).value_or(0.0f)});
        it.hypothetical_main =
            std::max(clamp_opt(it.flex_basis, it.min_main, it.max_main), it.padding_border.get(main));
    }

    // Step 1: the in-flow children in order, their boxes resolved.
    void collect_items() {
        items.reserve(engine.node(id).children.size());
        const bool ratio_height_only = in.content_size && pct.height && !percentage_base(inner, in).height;
        engine.for_each_in_flow_child(id, [&](NodeId c, const Style& cs) {
            FlexItem& it = items.emplace_back();
            it.id = c;
            it.style = &cs;
            BoxSizes cb = resolve_box(cs, pct);
            it.ratio = aspect_of(cs, cb.padding_border);
            // The sizes the style gives; a size that only follows from the aspect
            // ratio does not stop the item from being stretched.
            it.size = cb.size;
            it.min = cb.min;
            // While only the content of a box with a ratio is measured, a
            // percentage minimum height does not resolve against the height
            // through the ratio: it would feed back into that content.
            if (ratio_height_only && cs.min_size.height.kind == Dimension::Kind::percent)
                it.min.height = resolve_box(cs, {pct.width, std::nullopt}).min.height;
            it.max = cb.max;
            it.margin_auto = resolve_edges_auto(cs.margin, inner.width);
            it.margin = cb.margin;
            it.padding_border = cb.padding_border;
            it.align = cs.align_self.value_or(container_align);
        });
    }

    // Step 3: flex base sizes and hypothetical main sizes.
    void determine_base_sizes() {
        for (FlexItem& it : items) {
            const Style& cs = *it.style;
            std::optional<float> basis = cs.flex_basis.resolve(pct.get(main));
            if (basis && cs.box_sizing == BoxSizing::content_box) *basis += it.padding_border.get(main);
            // Whether the automatic minimum may exceed the base size (then it is
            // needed now, else only when the line shrinks).
            bool min_may_exceed_basis = basis.has_value();
            if (!basis && cs.flex_basis.is_auto()) basis = it.size.get(main);
            OptionalSize item_known;
            item_known.get(cross) = known_cross(it);
            if (!basis && it.ratio && item_known.get(cross)) {
                basis = it.ratio->along(main, *item_known.get(cross));
                min_may_exceed_basis = true;
            } else if (!basis && it.ratio && !row) {
                // A column item laid out in the width it takes: its height
                // through the ratio from that width.
                basis = it.ratio->height_from(fitted_width(it));
                min_may_exceed_basis = true;
            }
            if (!basis) {
                basis = measure_main(it, item_known, AvailableSpace::max_content());
                // A content width of a box with a ratio stays within the
                // limits its height's minimum and maximum set through it.
                if (row && it.ratio) {
                    const auto transferred = [](const Dimension& own, std::optional<float> v) {
                        return own.is_auto() ? v : std::nullopt;
                    };
                    basis = clamp_opt(*basis, transferred(cs.min_size.width, it.min.width),
                                      transferred(cs.max_size.width, it.max.width));
                }
            }
            it.flex_basis = std::max(*basis, it.padding_border.get(main));
            it.max_main = it.max.get(main);
            if (!cs.min_size.get(main).is_auto()) {
                // A percentage of an unknown size is zero.
                it.min_main = std::max(it.min.get(main).value_or(0.0f), it.padding_border.get(main));
                it.min_resolved = true;
            } else if (is_scroll_container(cs, main)) {
                it.min_main = std::max(it.padding_border.get(main), it.min.get(main).value_or(0.0f));
                it.min_resolved = true;
            } else {
                it.min_main = std::max(it.padding_border.get(main), it.min.get(main).value_or(0.0f));
            }
            it.hypothetical_main =
                std::max(clamp_opt(it.flex_basis, it.min_main, it.max_main), it.padding_border.get(main));
            if (min_may_exceed_basis) resolve_min(it);
            sum_hypothetical += outer_main(it, it.hypothetical_main);
        }
        gaps_total = items.empty() ? 0 : main_gap * static_cast<float>(items.size() - 1);
    }

    // Step 4: the container's inner main size.
    void determine_main_size() {
        if (inner.get(main)) {
            inner_main = *inner.get(main);
            return;
        }
        // A row's intrinsic widths add up its items' contributions (the largest
        // one for the min-content width of a wrapping row). A contribution is
        // the item's width, or else its content's, within its minimum and
        // maximum; a definite flex basis caps it when the item cannot grow and
        // floors it when it cannot shrink. A column is as tall as its items'
        // hypothetical heights.
        auto contribution = [&](FlexItem& it, float content, std::optional<float> lowest) {
            float v = it.size.get(main).value_or(content);
            if (it.style->flex_basis.resolve(pct.get(main))) {
                if (it.style->flex_grow == 0) v = std::min(v, it.flex_basis);
                if (it.style->flex_shrink == 0) v = std::max(v, it.flex_basis);
            }
            return outer_main(it, std::max(clamp_opt(v, lowest, it.max_main), it.padding_border.get(main)));
        };
        float max_content = sum_hypothetical + gaps_total;
        if (row) {
            max_content = gaps_total;
            for (FlexItem& it : items) {
                OptionalSize item_known;
                item_known.get(cross) = known_cross(it);
                const float content = it.size.get(main) ? 0.0f : max_content_of(it, item_known);
                // The automatic minimum can only matter where a flex basis caps
                // the contribution below the item's own size.
                const bool capped = it.style->flex_grow == 0 && it.style->flex_basis.resolve(pct.get(main)) &&
                                    it.flex_basis < it.size.get(main).value_or(content);
                if (capped) resolve_min(it);
                max_content +=
                    contribution(it, content, capped ? std::optional<float>(it.min_main) : it.min.get(main));
            }
        }
        AvailableSpace am = avail.get(main);
        auto min_content = [&] {
            float total = 0, largest = 0;
            for (FlexItem& it : items) {
                resolve_min(it);
                float c = contribution(it, it.size.get(main) ? 0.0f : min_content_of(it), it.min_main);
                total += c;
                largest = std::max(largest, c);
            }
            return wrap ? largest : total + gaps_total;
        };
        if (!row || am.kind == AvailableSpace::Kind::max_content)
            inner_main = max_content;
        else if (am.kind == AvailableSpace::Kind::min_content)
            inner_main = min_content();
        else
            inner_main = max_content <= am.value ? max_content : std::max(min_content(), am.value);
        inner_main = std::max(0.0f, clamp_opt(inner_main, inner_min.get(main), inner_max.get(main)));
    }

    // Step 5: items into lines.
    void collect_lines() {
        if (!wrap) {
            lines.push_back({0, items.size()});
            return;
        }
        float limit = inner_main;
        // A column with an auto height breaks its lines only at its maximum height.
        if (!inner.get(main) && !row) limit = inner_max.get(main).value_or(inner_main);
        // While only the content of a column with a ratio is measured in a
        // known width, its lines break at the height the ratio gives.
        if (!inner.get(main) && !row && in.content_size && known.width) {
            if (const std::optional<AspectRatio> ratio = aspect_of(s, pb))
                limit = std::min(limit, std::max(0.0f, ratio->height_from(*known.width) - pb.height));
        }
        std::size_t start = 0;
        float used = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            float w = outer_main(items[i], items[i].hypothetical_main);
            if (i > start && used + main_gap + w > limit + 0.001f) {
                lines.push_back({start, i});
                start = i;
                used = w;
            } else {
                used += (i > start ? main_gap : 0) + w;
            }
        }
        if (start < items.size() || lines.empty()) lines.push_back({start, items.size()});
        if (!inner.get(main) && !row) {
            float longest = 0;
            for (const FlexLine& l : lines) {
                float u = 0;
                for (std::size_t i = l.begin; i < l.end; ++i)
                    u += outer_main(items[i], items[i].hypothetical_main) + (i > l.begin ? main_gap : 0);
                longest = std::max(longest, u);
            }
            inner_main = clamp_opt(longest, inner_min.get(main), inner_max.get(main));
        }
    }

    // Step 6: resolving flexible lengths, line by line.
    void resolve_flexible_lengths() {
        for (const FlexLine& line : lines)
            resolve_flexible_lengths(std::span<FlexItem>(items.data() + line.begin, line.end - line.begin));
    }

    // The main sizes of one line's items: grow or shrink, then the min/max
    // freeze loop.
    void resolve_flexible_lengths(std::span<FlexItem> li) {
        float line_gaps = li.empty() ? 0 : main_gap * static_cast<float>(li.size() - 1);
        float used = line_gaps;
        for (const FlexItem& it : li)
            used += outer_main(it, it.hypothetical_main);
        const bool growing = used < inner_main;
        if (used > inner_main) {
            // Shrinking items stop at their automatic minimum.
            used = line_gaps;
            for (FlexItem& it : li) {
                if (it.style->flex_shrink > 0) resolve_min(it);
                used += outer_main(it, it.hypothetical_main);
            }
        }
        for (FlexItem& it : li) {
            it.target_main = it.hypothetical_main;
            float factor = growing ? it.style->flex_grow : it.style->flex_shrink;
            it.frozen = factor == 0 || (growing && it.flex_basis > it.hypothetical_main) ||
                        (!growing && it.flex_basis < it.hypothetical_main);
        }
        auto free_space = [&] {
            float f = inner_main - line_gaps;
            for (const FlexItem& it : li)
                f -= outer_main(it, it.frozen ? it.target_main : it.flex_basis);
            return f;
        };
        const float initial_free = free_space();
        for (std::size_t guard = 0; guard <= li.size(); ++guard) {
            if (std::all_of(li.begin(), li.end(), [](const FlexItem& it) { return it.frozen; })) break;
            float remaining = free_space();
            float factors = 0;
            for (const FlexItem& it : li)
                if (!it.frozen) factors += growing ? it.style->flex_grow : it.style->flex_shrink;
            if (factors < 1) {
                float scaled = initial_free * factors;
                if (std::abs(scaled) < std::abs(remaining)) remaining = scaled;
            }
            if (remaining != 0 && std::isfinite(remaining)) {
                if (growing) {
                    for (FlexItem& it : li)
                        if (!it.frozen)
                            it.target_main = it.flex_basis + remaining * it.style->flex_grow / factors;
                } else {
                    float scaled_sum = 0;
                    for (const FlexItem& it : li)
                        if (!it.frozen)
                            scaled_sum +=
                                it.style->flex_shrink * (it.flex_basis - it.padding_border.get(main));
                    for (FlexItem& it : li) {
                        if (it.frozen) continue;
                        float scaled = it.style->flex_shrink * (it.flex_basis - it.padding_border.get(main));
                        it.target_main =
                            scaled_sum > 0 ? it.flex_basis + remaining * scaled / scaled_sum : it.flex_basis;
                    }
                }
            } else {
                for (FlexItem& it : li)
                    if (!it.frozen) it.target_main = it.flex_basis;
            }
            // Clamp to min and max; freeze the items that violate in the
            // direction of the total violation (all of them when it is zero).
            float violation = 0;
            for (FlexItem& it : li) {
                if (it.frozen) continue;
                float c = std::max(clamp_opt(it.target_main, it.min_main, it.max_main),
                                   it.padding_border.get(main));
                it.clamp_delta = c - it.target_main;
                violation += it.clamp_delta;
                it.target_main = c;
            }
            for (FlexItem& it : li) {
                if (it.frozen) continue;
                if (violation == 0 || (violation > 0 && it.clamp_delta > 0) ||
                    (violation < 0 && it.clamp_delta < 0))
                    it.frozen = true;
            }
        }
    }

    // Step 7: hypothetical cross sizes and baselines.
    void determine_hypothetical_cross_sizes() {
        any_baseline = row && std::any_of(items.begin(), items.end(), [](const FlexItem& it) {
                           return it.align == AlignItems::baseline;
                       });
        for (FlexItem& it : items) {
            OptionalSize k;
            k.get(main) = it.target_main;
            k.get(cross) = known_cross(it);
            Size<AvailableSpace> a;
            a.get(main) = AvailableSpace::definite(it.target_main + sum(it.margin, main));
            a.get(cross) = avail.get(cross);
            if (k.get(cross)) {
                it.hypothetical_cross = *k.get(cross);
            } else {
                it.hypothetical_cross =
                    engine.measure_size(it.id, k, pct, a, false, !row && height_indefinite(it, false))
                        .get(cross);
            }
            it.hypothetical_cross =
                std::max(clamp_opt(it.hypothetical_cross, it.min.get(cross), it.max.get(cross)),
                         it.padding_border.get(cross));
            if (any_baseline && it.align == AlignItems::baseline) {
                k.get(cross) = it.hypothetical_cross;
                LayoutOutput o = engine.compute(it.id, {RunMode::compute_baseline, k, pct, a, false, false,
                                                        height_indefinite(it, false)});
                it.baseline = o.first_baseline.value_or(it.hypothetical_cross) + it.margin.top;
            }
        }
    }

    // Step 8: line cross sizes; step 15: the container's inner cross size.
    void determine_line_cross_sizes() {
        for (FlexLine& line : lines) {
            if (!wrap && inner.get(cross)) {
                line.cross_size = *inner.get(cross);
            } else {
                float max_ascent = 0, max_descent = 0, largest = 0;
                for (std::size_t i = line.begin; i < line.end; ++i) {
                    const FlexItem& it = items[i];
                    float outer = it.hypothetical_cross + sum(it.margin, cross);
                    if (any_baseline && it.align == AlignItems::baseline && it.margin_auto.top &&
                        it.margin_auto.bottom) {
                        max_ascent = std::max(max_ascent, it.baseline);
                        max_descent = std::max(max_descent, outer - it.baseline);
                    } else {
                        largest = std::max(largest, outer);
                    }
                }
                line.cross_size = std::max(largest, max_ascent + max_descent);
                if (!wrap)
                    line.cross_size = clamp_opt(line.cross_size, inner_min.get(cross), inner_max.get(cross));
            }
            lines_cross += line.cross_size;
        }
        cross_gaps = lines.empty() ? 0 : cross_gap * static_cast<float>(lines.size() - 1);
        // The min-content width of a wrapping column is its widest line (the
        // other lines overflow it); in definite space its auto width is
        // fit-content between that and all its lines.
        float content_cross = lines_cross + cross_gaps;
        const AvailableSpace ac = avail.get(cross);
        if (!row && wrap && ac.kind != AvailableSpace::Kind::max_content) {
            float widest = 0;
            for (const FlexLine& line : lines)
                widest = std::max(widest, line.cross_size);
            content_cross = ac.kind == AvailableSpace::Kind::min_content
                                ? widest
                                : std::min(content_cross, std::max(widest, ac.value));
        }
        inner_cross =
            inner.get(cross)
                ? *inner.get(cross)
                : std::max(0.0f, clamp_opt(content_cross, inner_min.get(cross), inner_max.get(cross)));
    }

    // The container's size when it is only being sized: placement is only
    // needed for a layout.
    LayoutOutput sized() const {
        LayoutOutput out;
        out.size.get(main) = std::max(known.get(main).value_or(inner_main + pb.get(main)), pb.get(main));
        out.size.get(cross) = std::max(known.get(cross).value_or(inner_cross + pb.get(cross)), pb.get(cross));
        return out;
    }

    // Step 9: align-content: stretch lines; step 16: then place them.
    void align_lines() {
        const AlignContent align_content = s.align_content.value_or(AlignContent::stretch);
        float line_free = inner_cross - lines_cross - cross_gaps;
        if (wrap && align_content == AlignContent::stretch && line_free > 0) {
            float extra = line_free / static_cast<float>(lines.size());
            for (FlexLine& l : lines)
                l.cross_size += extra;
            line_free = 0;
        }
        if (!wrap) {
            lines[0].cross_size = inner_cross;
            line_free = 0;
        }
        float first, between;
        // Lines are stacked from the cross-start edge, which wrap-reverse puts
        // at the bottom, while `start` and `end` mean the physical top and bottom.
        distribute(wrap ? s.align_content : std::nullopt, line_free, lines.size(), wrap_reverse, first,
                   between);
        float pos = first;
        for (FlexLine& l : lines) {
            l.cross_offset = pos;
            pos += l.cross_size + cross_gap + between;
        }
    }

    // Step 11: stretched cross sizes; steps 13 and 14: cross-axis auto margins
    // and align-self within each line.
    void align_cross() {
        for (FlexLine& line : lines) {
            float max_baseline = 0;
            if (any_baseline)
                for (std::size_t i = line.begin; i < line.end; ++i)
                    if (items[i].align == AlignItems::baseline)
                        max_baseline = std::max(max_baseline, items[i].baseline);
            for (std::size_t i = line.begin; i < line.end; ++i)
                align_cross(items[i], line, max_baseline);
        }
    }

    void align_cross(FlexItem& it, const FlexLine& line, float max_baseline) {
        const bool auto_start = !it.margin_auto.start(cross), auto_end = !it.margin_auto.end(cross);
        it.target_cross = it.hypothetical_cross;
        // Only an auto cross size stretches (an unresolvable percentage
        // does not).
        if (it.align == AlignItems::stretch && it.style->size.get(cross).is_auto() && !auto_start &&
            !auto_end) {
            it.target_cross = std::max(
                clamp_opt(line.cross_size - sum(it.margin, cross), it.min.get(cross), it.max.get(cross)),
                it.padding_border.get(cross));
        } else if (wrap && !row && it.style->size.width.is_auto() && !it.style->aspect_ratio &&
                   line.cross_size - sum(it.margin, cross) > it.target_cross + 1e-3f) {
            // In a line wider than the space the item was fitted in, an auto
            // width is fitted again in the line's width (its height stays).
            const float room = line.cross_size - sum(it.margin, cross);
            const float widest =
                engine.measure_size(it.id, {}, pct, {AvailableSpace::max_content(), avail.height}).width;
            it.target_cross =
                std::max(it.target_cross, clamp_opt(std::min(widest, room), it.min.width, it.max.width));
        }
        float free = line.cross_size - it.target_cross - sum(it.margin, cross);
        if (auto_start || auto_end) {
            if (free > 0) {
                if (auto_start && auto_end)
                    it.margin.start(cross) = it.margin.end(cross) = free / 2;
                else if (auto_start)
                    it.margin.start(cross) = free;
                else
                    it.margin.end(cross) = free;
            }
            it.cross_offset = 0;
            if (wrap_reverse) it.cross_offset = line.cross_size - it.target_cross - sum(it.margin, cross);
            return;
        }
        float offset = 0;
        switch (it.align) {
            case AlignItems::start:
                offset = 0;
                break;
            case AlignItems::end:
                offset = free;
                break;
            case AlignItems::flex_start:
            case AlignItems::stretch:
                offset = wrap_reverse ? free : 0;
                break;
            case AlignItems::flex_end:
                offset = wrap_reverse ? 0 : free;
                break;
            case AlignItems::center:
                offset = free / 2;
                break;
            case AlignItems::baseline:
                offset = row ? max_baseline - it.baseline : (wrap_reverse ? free : 0);
                break;
        }
        it.cross_offset = offset;
    }

    // Step 12: main-axis placement: auto margins, then justify-content.
    void justify_main() {
        for (const FlexLine& line : lines) {
            std::span<FlexItem> li(items.data() + line.begin, line.end - line.begin);
            float free = inner_main - (li.empty() ? 0 : main_gap * static_cast<float>(li.size() - 1));
            int auto_margins = 0;
            for (const FlexItem& it : li) {
                free -= outer_main(it, it.target_main);
                auto_margins += !it.margin_auto.start(main) + !it.margin_auto.end(main);
            }
            float first = 0, between = 0;
            // Auto margins take positive free space; otherwise they are zero and
            // justify-content places the line.
            if (auto_margins > 0 && free > 0) {
                float each = std::max(free, 0.0f) / static_cast<float>(auto_margins);
                for (FlexItem& it : li) {
                    if (!it.margin_auto.start(main)) it.margin.start(main) = each;
                    if (!it.margin_auto.end(main)) it.margin.end(main) = each;
                }
            } else {
                distribute(s.justify_content, free, li.size(), reversed, first, between);
            }
            float pos = first;
            for (FlexItem& it : li) {
                it.main_offset = pos + (reversed ? it.margin.end(main) : it.margin.start(main));
                pos += outer_main(it, it.target_main) + main_gap + between;
            }
        }
    }

    float content_main_start() const { return b.border.start(main) + b.padding.start(main); }
    float content_cross_start() const { return b.border.start(cross) + b.padding.start(cross); }
    // The box's true inner size (its known size may differ from what lines used).
    float real_inner_main() const { return size.get(main) - pb.get(main); }
    float real_inner_cross() const { return size.get(cross) - pb.get(cross); }

    // The container's border box, and each item laid out at its place; the
    // container's first baseline.
    LayoutOutput place_items() {
        size.get(main) = known.get(main).value_or(inner_main + pb.get(main));
        size.get(cross) = known.get(cross).value_or(inner_cross + pb.get(cross));
        size.width = std::max(size.width, pb.width);
        size.height = std::max(size.height, pb.height);

        LayoutOutput out;
        out.size = size;
        const float main_start = content_main_start(), cross_start = content_cross_start();
        const float inner_main_size = real_inner_main(), inner_cross_size = real_inner_cross();
        for (const FlexLine& line : lines) {
            for (std::size_t i = line.begin; i < line.end; ++i) {
                FlexItem& it = items[i];
                Point<float> loc;
                loc.get(main) = reversed ? main_start + inner_main_size - it.main_offset - it.target_main
                                         : main_start + it.main_offset;
                float cross_in_line = line.cross_offset + it.cross_offset + it.margin.start(cross);
                if (wrap_reverse)
                    cross_in_line = inner_cross_size - line.cross_offset - line.cross_size + it.cross_offset +
                                    it.margin.start(cross);
                loc.get(cross) = cross_start + cross_in_line;
                const Size<float> box{row ? it.target_main : it.target_cross,
                                      row ? it.target_cross : it.target_main};
                // The container's baseline is its first item's (synthesised from
                // the item's bottom edge when it has none).
                const bool first_item = &line == &lines.front() && i == line.begin;
                OptionalSize k;
                k.get(main) = it.target_main;
                k.get(cross) = it.target_cross;
                Size<AvailableSpace> a;
                a.get(main) = AvailableSpace::definite(it.target_main + sum(it.margin, main));
                a.get(cross) = AvailableSpace::definite(line.cross_size);
                const bool stretched = it.align == AlignItems::stretch &&
                                       it.style->size.get(cross).is_auto() && it.margin_auto.start(cross) &&
                                       it.margin_auto.end(cross);
                LayoutOutput o = engine.compute(
                    it.id, {in.run_mode, k, pct, a, false, false, height_indefinite(it, stretched)});
                if (in.run_mode == RunMode::perform_layout) {
                    Node& n = engine.node(it.id);
                    n.unrounded.size = box;
                    n.unrounded.location = loc;
                }
                if (first_item) out.first_baseline = loc.y + o.first_baseline.value_or(box.height);
            }
        }
        if (any_baseline && !lines.empty()) {
            // A line with baseline-aligned items gives the container its baseline.
            const FlexLine& l = lines.front();
            for (std::size_t i = l.begin; i < l.end; ++i)
                if (items[i].align == AlignItems::baseline) {
                    out.first_baseline =
                        cross_start + l.cross_offset + items[i].cross_offset + items[i].baseline;
                    break;
                }
        }
        return out;
    }

    // The absolutely positioned children: without insets, a child is placed
    // as the sole item of a line would be.
    void layout_absolute_children() {
        auto static_position = [&](NodeId child, Axis axis, float outer) {
            if (axis == main) {
                float space = real_inner_main() - outer;
                float offset = 0;  // from the main-start edge
                bool physical = false;
                switch (s.justify_content.value_or(AlignContent::flex_start)) {
                    case AlignContent::flex_end:
                        offset = space;
                        break;
                    case AlignContent::center:
                    case AlignContent::space_around:
                    case AlignContent::space_evenly:
                        offset = space / 2;
                        break;
                    case AlignContent::start:
                        physical = true;
                        break;
                    case AlignContent::end:
                        offset = space;
                        physical = true;
                        break;
                    default:
                        break;
                }
                if (reversed && !physical) offset = space - offset;
                return content_main_start() + offset;
            }
            float space = real_inner_cross() - outer;
            float offset = 0;  // from the cross-start edge
            bool physical = false;
            switch (engine.style(child).align_self.value_or(container_align)) {
                case AlignItems::flex_end:
                    offset = space;
                    break;
                case AlignItems::center:
                    offset = space / 2;
                    break;
                case AlignItems::start:
                    physical = true;
                    break;
                case AlignItems::end:
                    offset = space;
                    physical = true;
                    break;
                default:
                    break;
            }
            if (wrap_reverse && !physical) offset = space - offset;
            return content_cross_start() + offset;
        };
        engine.layout_absolute_children(id, size, b.border, static_position);
    }
};

}  // namespace

LayoutOutput Engine::flex(NodeId id, const LayoutInput& in) {
    const BoxSizes b = resolve_own_box(style(id), in);
    OptionalSize known = own_size(style(id), in, b);
    if (!known.width) {
        // An auto width is found first, from the items' contributions; the
        // items are then laid out in it, so that percentages inside them
        // resolve against it.
        auto items_lease = tree_.flex_items.acquire();
        auto lines_lease = tree_.flex_lines.acquire();
        FlexRun sizing(*this, id, in, b, known, items_lease.get(), lines_lease.get());
        sizing.collect_items();
        sizing.determine_base_sizes();
        sizing.determine_main_size();
        sizing.collect_lines();
        sizing.resolve_flexible_lengths();
        sizing.determine_hypothetical_cross_sizes();
        sizing.determine_line_cross_sizes();
        known.width = sizing.sized().size.width;
        // A height through the aspect ratio follows the width found.
        if (!known.height && !in.content_size)
            known = with_aspect_ratio(id, known, aspect_of(style(id), b.padding_border), b, in.parent_size,
                                      in.available_space);
    }
    if (in.run_mode == RunMode::compute_size && known.width && known.height) {
        LayoutOutput sized;
        sized.size = {*known.width, *known.height};
        return sized;
    }

    auto items_lease = tree_.flex_items.acquire();
    auto lines_lease = tree_.flex_lines.acquire();
    FlexRun run(*this, id, in, b, known, items_lease.get(), lines_lease.get());
    run.collect_items();
    run.determine_base_sizes();
    run.determine_main_size();
    run.collect_lines();
    run.resolve_flexible_lengths();
    run.determine_hypothetical_cross_sizes();
    run.determine_line_cross_sizes();
    if (in.run_mode == RunMode::compute_size) return run.sized();
    run.align_lines();
    run.align_cross();
    run.justify_main();
    LayoutOutput out = run.place_items();
    if (in.run_mode == RunMode::perform_layout) run.layout_absolute_children();
    return out;
}

}  // namespace vossmer::layout
