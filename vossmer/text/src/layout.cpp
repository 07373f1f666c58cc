/*
 * Turns shaped text held in LayoutData into broken, positioned lines and answers cursor and
 * selection queries on the result. break_lines groups the shaped clusters into line spans, and
 * position_lines must follow it. From those spans, position_lines rebuilds lines, glyph runs in
 * visual order, glyphs and clusters with x positions, applying bidi reordering, alignment and
 * justification. Layout is a shared handle whose mutating calls first copy the data when another
 * Layout shares it. The cursor and selection functions read only the positioned lines and
 * clusters, so they reflect the last positioning.
 */
#include <vossmer-text/layout.hpp>

#include "layout_impl.hpp"
#include "unicode.hpp"

#include <algorithm>
#include <cmath>

namespace vossmer::text {

// ---- Layout ----

Layout::Layout() : data_(std::make_shared<LayoutData>()) {}
Layout::Layout(std::shared_ptr<LayoutData> data) : data_(std::move(data)) {}

// Copy on write: when another Layout shares the data, this one takes a private copy before
// changing anything, so the others keep their lines.
LayoutData& Layout::mutable_data() {
    if (data_.use_count() > 1) data_ = std::make_shared<LayoutData>(*data_);
    return *data_;
}

float Layout::width() const {
    return data_->width;
}
float Layout::full_width() const {
    return data_->full_width;
}
float Layout::height() const {
    return data_->height;
}
bool Layout::is_rtl() const {
    return data_->rtl;
}
std::string_view Layout::text() const {
    return data_->text;
}
std::size_t Layout::text_len() const {
    return data_->text.size();
}
std::span<const Line> Layout::lines() const {
    return data_->lines;
}
std::span<const GlyphRun> Layout::runs(const Line& l) const {
    // Each line, run and cluster view is a slice of the flat arrays in LayoutData, chosen by the
    // begin and end indices that position_lines stored.
    return std::span<const GlyphRun>(data_->runs).subspan(l.run_begin, l.run_end - l.run_begin);
}
std::span<const Glyph> Layout::glyphs(const GlyphRun& r) const {
    return std::span<const Glyph>(data_->glyphs).subspan(r.glyph_begin, r.glyph_end - r.glyph_begin);
}
std::span<const Cluster> Layout::clusters(const Line& l) const {
    return std::span<const Cluster>(data_->clusters)
        .subspan(l.cluster_begin, l.cluster_end - l.cluster_begin);
}
std::span<const RunStyle> Layout::styles() const {
    return data_->styles;
}
const RunStyle& Layout::style(const GlyphRun& r) const {
    return data_->styles[r.style];
}
std::span<const FontData> Layout::fonts() const {
    return data_->fonts;
}
const FontData& Layout::font(const GlyphRun& r) const {
    return data_->fonts[r.font];
}

// Aligns to Start against the widest line: lines sit at the left, or at the right in a
// right-to-left paragraph.
void Layout::break_all_lines(std::optional<float> max_advance) {
    LayoutData& d = mutable_data();
    break_lines(d, max_advance);
    position_lines(d, std::nullopt, TextAlignment::Start);
}

// Repositions the existing spans without breaking the text again.
void Layout::align(std::optional<float> container_width, TextAlignment alignment) {
    position_lines(mutable_data(), container_width, alignment);
}

void Layout::break_and_align(std::optional<float> max_advance, std::optional<float> container_width,
                             TextAlignment alignment) {
    LayoutData& d = mutable_data();
    break_lines(d, max_advance);
    position_lines(d, container_width, alignment);
}

// ---- Line breaking ----

void break_lines(LayoutData& d, std::optional<float> max_advance) {
    // Rebuilds d.spans, one per line, as ranges of shaped clusters; the text must already be
    // shaped into d.shaped.
    d.spans.clear();
    const auto n = std::uint32_t(d.shaped.size());
    // Break opportunities are computed once, and only when wrapping is asked for. They are matched
    // to cluster starts by walking both lists upward together, so an opportunity that falls inside
    // a cluster is lost.
    if (max_advance && !d.breaks_known) {
        std::vector<std::uint32_t> opportunities;
        unicode::line_break_opportunities(d.text, opportunities);
        std::size_t k = 0;
        for (ShapedCluster& c : d.shaped) {
            while (k < opportunities.size() && opportunities[k] < c.start)
                ++k;
            c.break_before = k < opportunities.size() && opportunities[k] == c.start;
        }
        d.breaks_known = true;
    }
    const float limit = max_advance ? line_limit(*max_advance) : 0.0f;
    std::uint32_t start = 0;
    float width = 0.0f;
    std::uint32_t last_break = 0;
    // last_break is the latest opportunity after the line's first cluster; breaking there moves
    // the clusters from it onward to the next line.
    for (std::uint32_t i = 0; i < n; ++i) {
        const ShapedCluster& c = d.shaped[i];
        if (i > start && c.break_before) last_break = i;
        // A newline cluster ends its line and stays on that line.
        if (c.newline) {
            d.spans.push_back({start, i + 1, c.start, BreakReason::Explicit});
            start = i + 1;
            width = 0.0f;
            last_break = start;
            continue;
        }
        // White space never triggers a break, so trailing spaces hang past the limit, and i >
        // start keeps at least one cluster on every line. With a limit of 100, clusters 30 wide
        // and an opportunity before cluster 3, width is 90 on reaching cluster 3. Since 120
        // exceeds 100, the line holds clusters 0 to 2 and cluster 3 starts the next line.
        if (max_advance && !c.whitespace && i > start && width + c.advance > limit) {
            std::uint32_t brk = 0;
            BreakReason reason = BreakReason::Regular;
            if (last_break > start) {
                brk = last_break;
            } else if (d.styles[d.items[c.item].style].break_anywhere) {
                brk = i;
                reason = BreakReason::Emergency;
            }
            if (brk > start) {
                d.spans.push_back({start, brk, d.shaped[start].start, reason});
                start = brk;
                width = 0.0f;
                last_break = start;
                i = brk - 1;  // lay the clusters after the break out again
                continue;
            }
        }
        width += c.advance;
    }
    // A final line is added when clusters remain, when there are no clusters at all (one empty
    // line), or after a last line break. Text ending in a newline therefore gets an empty last
    // line that starts at the end of the text.
    if (start < n || n == 0 || d.spans.back().reason == BreakReason::Explicit)
        d.spans.push_back(
            {start, n, start < n ? d.shaped[start].start : std::uint32_t(d.text.size()), BreakReason::None});
}

// ---- Positioning ----

namespace {

struct LineRun {
    std::uint32_t item, begin, end;  // clusters [begin, end) in logical order
    std::uint8_t level;
};

float round_if(bool q, float v) {
    return q ? std::round(v) : v;
}

}  // namespace

void position_lines(LayoutData& d, std::optional<float> container, TextAlignment alignment) {
    // Every output array is rebuilt from d.spans; earlier lines, runs, glyphs and clusters are
    // discarded.
    d.lines.clear();
    d.runs.clear();
    d.glyphs.clear();
    d.clusters.clear();
    d.lines.reserve(d.spans.size());
    d.runs.reserve(d.items.size() + d.spans.size());
    d.glyphs.reserve(d.shaped_glyphs.size());
    d.clusters.reserve(d.shaped.size());
    d.width = d.full_width = d.height = 0.0f;
    std::vector<LineRun> line_runs;
    std::vector<std::uint32_t> order;

    // Widths first: the container defaults to the widest line.
    struct Measure {
        float advance, trailing;
    };
    std::vector<Measure> measures;
    measures.reserve(d.spans.size());
    // trailing is the white space at the line's end. d.width leaves it out and d.full_width counts
    // it, so hanging spaces do not widen the default box.
    for (const LineSpan& s : d.spans) {
        float adv = 0.0f, trailing = 0.0f;
        for (std::uint32_t i = s.cluster_begin; i < s.cluster_end; ++i)
            adv += d.shaped[i].advance;
        for (std::uint32_t i = s.cluster_end; i > s.cluster_begin && d.shaped[i - 1].whitespace; --i)
            trailing += d.shaped[i - 1].advance;
        measures.push_back({adv, trailing});
        d.width = std::max(d.width, adv - trailing);
        d.full_width = std::max(d.full_width, adv);
    }
    const float box = container.value_or(d.width);

    float y = 0.0f;
    for (std::size_t li = 0; li < d.spans.size(); ++li) {
        const LineSpan& s = d.spans[li];
        const auto [advance, trailing] = measures[li];
        Line line;
        line.break_reason = s.reason;
        // A line with no clusters gets an empty range at its span's text start.
        line.text = s.cluster_begin < s.cluster_end
                        ? TextRange{d.shaped[s.cluster_begin].start, d.shaped[s.cluster_end - 1].end}
                        : TextRange{s.text_start, s.text_start};

        // Runs of the line in logical order, then visual (rule L2 of the bidi algorithm).
        // Trailing white space takes the paragraph's level (rule L1), so it
        // hangs at the line's visual end whatever the text before it.
        std::uint32_t content_end = s.cluster_end;
        // content_end leaves out trailing white space. It bounds justification and decides which
        // clusters keep their item's level.
        while (content_end > s.cluster_begin && d.shaped[content_end - 1].whitespace)
            --content_end;
        const std::uint8_t para_level = d.rtl ? 1 : 0;
        line_runs.clear();
        for (std::uint32_t i = s.cluster_begin; i < s.cluster_end; ++i) {
            const std::uint32_t item = d.shaped[i].item;
            const std::uint8_t level = i >= content_end ? para_level : d.items[item].level;
            // A new run starts wherever the item or the level changes, so trailing white space
            // splits from its item's run when the two levels differ.
            if (line_runs.empty() || line_runs.back().item != item || line_runs.back().level != level)
                line_runs.push_back({item, i, i + 1, level});
            else
                line_runs.back().end = i + 1;
        }
        order.resize(line_runs.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::uint8_t max_level = 0, min_odd = 255;
        for (const LineRun& r : line_runs) {
            std::uint8_t l = r.level;
            max_level = std::max(max_level, l);
            if (l & 1) min_odd = std::min(min_odd, l);
        }
        // Rule L2: from the highest level down to the lowest odd level, each maximal sequence of
        // runs at or above the current level is reversed. Levels 0, 1, 1, 2 give the visual order
        // 0, 3, 2, 1.
        for (int level = max_level; level >= int(min_odd) && level > 0; --level) {
            for (std::size_t i = 0; i < order.size();) {
                if (line_runs[order[i]].level < level) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < order.size() && line_runs[order[j]].level >= level)
                    ++j;
                std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
                i = j;
            }
        }

        // Vertical metrics: the tallest run, or the neighbouring text for an empty line.
        RunMetrics m{};
        float lh = 0.0f;
        if (line_runs.empty()) {
            if (d.items.empty()) {
                m = d.empty_metrics;
                lh = d.empty_line_height;
            } else {
                // An empty line takes the item of the cluster just before it, which is the line
                // break ending the previous line, or the first item when nothing precedes it.
                const ShapedItem& it =
                    s.cluster_begin > 0 ? d.items[d.shaped[s.cluster_begin - 1].item] : d.items.front();
                m = it.metrics;
                lh = it.line_height;
            }
        }
        for (const LineRun& r : line_runs) {
            const ShapedItem& it = d.items[r.item];
            m.ascent = std::max(m.ascent, it.metrics.ascent);
            m.descent = std::max(m.descent, it.metrics.descent);
            m.leading = std::max(m.leading, it.metrics.leading);
            lh = std::max(lh, it.line_height);
        }
        const bool q = d.quantize;
        LineMetrics& lm = line.metrics;
        lm.ascent = round_if(q, m.ascent);
        lm.descent = round_if(q, m.descent);
        lm.leading = round_if(q, m.leading);
        lm.line_height = round_if(q, lh);
        lm.min_coord = y;
        lm.max_coord = y + lm.line_height;
        // The ascent-plus-descent box is centred in the line height. Height 20, ascent 12 and
        // descent 4 put the baseline 2 + 12 = 14 below the line's top. With quantize set, the
        // metrics and the baseline offset are rounded to whole units.
        lm.baseline = y + round_if(q, (lm.line_height - (lm.ascent + lm.descent)) * 0.5f + lm.ascent);
        lm.advance = advance;
        lm.trailing_whitespace = trailing;

        // Horizontal placement.
        const float content = advance - trailing;
        float free = box - content;
        float extra_per_space = 0.0f;
        // Only wrapped lines are justified; lines ending in a line break and the final line keep
        // the chosen alignment. Spare space goes to white space clusters before content_end, so 30
        // spare over 3 spaces adds 10 to each. A line with no spaces is placed as for Start.
        const bool justify = alignment == TextAlignment::Justify && free > 0.0f &&
                             (s.reason == BreakReason::Regular || s.reason == BreakReason::Emergency);
        if (justify) {
            std::uint32_t spaces = 0;
            for (std::uint32_t i = s.cluster_begin; i < content_end; ++i)
                spaces += d.shaped[i].whitespace ? 1 : 0;
            if (spaces > 0) {
                extra_per_space = free / float(spaces);
                free = 0.0f;
            }
        }
        float offset = 0.0f;
        // Start and End follow the paragraph direction, so Start in a right-to-left paragraph
        // pushes the line to the right edge. A line wider than the box gets no offset.
        if (free > 0.0f) {
            switch (alignment) {
                case TextAlignment::Start:
                case TextAlignment::Justify:
                    offset = d.rtl ? free : 0.0f;
                    break;
                case TextAlignment::End:
                    offset = d.rtl ? 0.0f : free;
                    break;
                case TextAlignment::Center:
                    offset = free * 0.5f;
                    break;
            }
        }
        lm.offset = offset;
        // In a right-to-left paragraph trailing white space sits at the visual left.
        float pen = offset - (d.rtl ? trailing : 0.0f);

        line.run_begin = std::uint32_t(d.runs.size());
        line.cluster_begin = std::uint32_t(d.clusters.size());
        // Runs are emitted in visual order with the pen moving left to right, so x increases
        // across the line whatever each run's direction.
        for (std::uint32_t oi : order) {
            const LineRun& r = line_runs[oi];
            const ShapedItem& it = d.items[r.item];
            GlyphRun run;
            run.font = it.font;
            run.style = it.style;
            run.font_size = it.font_size;
            run.baseline = lm.baseline;
            run.offset = pen;
            run.bidi_level = r.level;
            run.metrics = it.metrics;
            run.text = {d.shaped[r.begin].start, d.shaped[r.end - 1].end};
            run.glyph_begin = std::uint32_t(d.glyphs.size());
            const bool rtl = (r.level & 1) != 0;
            // A right-to-left run visits its clusters from the logical last to the first, which
            // keeps the pen moving left to right.
            for (std::uint32_t k = 0; k < r.end - r.begin; ++k) {
                const std::uint32_t ci = rtl ? r.end - 1 - k : r.begin + k;
                const ShapedCluster& c = d.shaped[ci];
                float adv = c.advance;
                // Justification widens only the cluster's advance, not its glyphs, so each glyph
                // of a widened space stays at the space's left.
                if (justify && c.whitespace && ci < content_end) adv += extra_per_space;
                float gx = pen;
                for (std::uint32_t g = c.glyph_begin; g < c.glyph_begin + c.glyph_count; ++g) {
                    const ShapedGlyph& sg = d.shaped_glyphs[g];
                    // Glyph y is the baseline minus the shaped vertical offset, so y grows
                    // downward.
                    d.glyphs.push_back({sg.id, gx + sg.dx, lm.baseline - sg.dy, sg.advance});
                    gx += sg.advance;
                }
                d.clusters.push_back({{c.start, c.end}, pen, adv, rtl, c.whitespace, c.newline});
                pen += adv;
            }
            run.glyph_end = std::uint32_t(d.glyphs.size());
            // The run's advance includes any justification added to its spaces.
            run.advance = pen - run.offset;
            d.runs.push_back(run);
        }
        line.run_end = std::uint32_t(d.runs.size());
        line.cluster_end = std::uint32_t(d.clusters.size());
        d.lines.push_back(line);
        // Lines stack with no gaps: each starts where the previous line's height ends, and the
        // layout height is their sum.
        y += lm.line_height;
    }
    d.height = y;
}

// ---- Cursor and selection ----

namespace {

std::size_t line_at_y(const Layout& layout, float y) {
    auto lines = layout.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (y < lines[i].metrics.max_coord) return i;
    return lines.empty() ? 0 : lines.size() - 1;
}

// The line and visual cluster a cursor is drawn at; cluster is npos when the
// cursor is at the end of the line's content (or the line is empty).
struct Place {
    std::size_t line = 0;
    std::size_t cluster = std::size_t(-1);
    bool leading = true;  // leading edge of the cluster, else trailing
};

// An upstream cursor past index 0 attaches to the trailing edge of the cluster ending at its
// index, so a cursor at a wrap point stays at the end of the upper line. Newline clusters are
// skipped there, so a cursor just after a break goes to the next line. Otherwise the leading edge
// of the cluster starting at the index is used.
Place place_of(const Layout& layout, Cursor c) {
    auto lines = layout.lines();
    Place p;
    if (lines.empty()) return p;
    if (c.affinity == Affinity::Upstream && c.index > 0) {
        for (std::size_t li = 0; li < lines.size(); ++li) {
            auto cl = layout.clusters(lines[li]);
            for (std::size_t k = 0; k < cl.size(); ++k)
                if (cl[k].text.end == c.index && !cl[k].newline) return {li, k, false};
        }
    }
    for (std::size_t li = 0; li < lines.size(); ++li) {
        auto cl = layout.clusters(lines[li]);
        for (std::size_t k = 0; k < cl.size(); ++k)
            if (cl[k].text.start == c.index) return {li, k, true};
    }
    // End of the text: after the last cluster of the last line, unless that
    // line is the empty one after a final line break.
    const std::size_t last = lines.size() - 1;
    auto cl = layout.clusters(lines[last]);
    for (std::size_t k = 0; k < cl.size(); ++k)
        if (cl[k].text.end == c.index && !cl[k].newline) return {last, k, false};
    p.line = last;
    return p;
}

float edge_x(const Layout& layout, const Place& p) {
    const Line& line = layout.lines()[p.line];
    auto cl = layout.clusters(line);
    if (p.cluster == std::size_t(-1) || p.cluster >= cl.size()) {
        if (cl.empty()) return line.metrics.offset;
        // In a right-to-left paragraph the content ends at the left edge of the visually first
        // cluster.
        const Cluster& last = layout.is_rtl() ? cl.front() : cl.back();
        return layout.is_rtl() ? last.x : last.x + last.advance;
    }
    const Cluster& c = cl[p.cluster];
    // The leading edge is the left side of a left-to-right cluster and the right side of a
    // right-to-left one.
    const bool left = p.leading != c.rtl;
    return left ? c.x : c.x + c.advance;
}

}  // namespace

// Hits the first cluster, in visual order, whose right edge lies past x; a point right of every
// cluster hits the last one on its right half. The left half of a left-to-right cluster, or the
// right half of a right-to-left one, gives its start with downstream affinity. The other half
// gives its end with upstream affinity. A line-break cluster always gives its start, which keeps
// the cursor on that line.
Cursor Cursor::from_point(const Layout& layout, float x, float y) {
    auto lines = layout.lines();
    if (lines.empty()) return {};
    const Line& line = lines[line_at_y(layout, y)];
    auto cl = layout.clusters(line);
    if (cl.empty()) return {line.text.start, Affinity::Downstream};
    const Cluster* hit = &cl.back();
    bool left_half = false;
    for (const Cluster& c : cl) {
        if (x < c.x + c.advance) {
            hit = &c;
            left_half = x < c.x + c.advance * 0.5f;
            break;
        }
    }
    if (hit->newline) return {hit->text.start, Affinity::Downstream};
    if (left_half != hit->rtl) return {hit->text.start, Affinity::Downstream};
    return {hit->text.end, Affinity::Upstream};
}

Cursor Cursor::from_byte_index(const Layout& layout, std::size_t index, Affinity affinity) {
    // Clamps the index to the text. An index strictly inside a cluster moves to that cluster's
    // start, so a cursor never splits a cluster; an index on a boundary is kept.
    index = std::min(index, layout.text_len());
    for (const Line& line : layout.lines())
        for (const Cluster& c : layout.clusters(line))
            if (c.text.start < index && index < c.text.end) return {c.text.start, affinity};
    return {index, affinity};
}

// width is the caret width, and the rectangle spans the full height of the cursor's line. With no
// lines the result is a zero-height caret at the origin.
TextRect Cursor::geometry(const Layout& layout, float width) const {
    if (layout.lines().empty()) return {0.0f, 0.0f, width, 0.0f};
    Place p = place_of(layout, *this);
    const Line& line = layout.lines()[p.line];
    return {edge_x(layout, p), line.metrics.min_coord, width,
            line.metrics.max_coord - line.metrics.min_coord};
}

std::size_t Cursor::line_index(const Layout& layout) const {
    return place_of(layout, *this).line;
}

Selection Selection::from_point(const Layout& layout, float x, float y) {
    return collapsed(Cursor::from_point(layout, x, y));
}

Selection Selection::extend_to_point(const Layout& layout, float x, float y) const {
    return {anchor, Cursor::from_point(layout, x, y)};
}

TextRange Selection::text_range() const {
    // Ordered by index, so a backwards selection gives the same range.
    return {std::min(anchor.index, focus.index), std::max(anchor.index, focus.index)};
}

// Returns one box for each visually contiguous stretch of fully selected clusters on a line. A
// cluster only partly inside the range, or one with no advance, ends the current box. Neighbouring
// boxes whose edges meet within 0.01 are merged.
std::vector<TextRect> Selection::geometry(const Layout& layout) const {
    std::vector<TextRect> out;
    const TextRange r = text_range();
    if (r.empty()) return out;
    for (const Line& line : layout.lines()) {
        if (line.text.end < r.start || line.text.start >= r.end) continue;
        const float top = line.metrics.min_coord, h = line.metrics.max_coord - line.metrics.min_coord;
        bool open = false;
        for (const Cluster& c : layout.clusters(line)) {
            const bool in = c.text.start >= r.start && c.text.end <= r.end && c.advance > 0.0f;
            if (!in) {
                open = false;
                continue;
            }
            if (open && std::abs(out.back().x + out.back().width - c.x) < 0.01f) {
                out.back().width += c.advance;
            } else {
                out.push_back({c.x, top, c.advance, h});
                open = true;
            }
        }
        // A selected line break shows as a narrow box at the line's end, so
        // that selected empty lines are visible.
        for (const Cluster& c : layout.clusters(line)) {
            if (!c.newline || c.text.start < r.start || c.text.end > r.end) continue;
            const float w = h * 0.25f;
            if (!out.empty() && out.back().y == top &&
                std::abs(out.back().x + out.back().width - c.x) < 0.01f)
                out.back().width += w;
            else
                out.push_back({c.x, top, w, h});
        }
    }
    return out;
}

}  // namespace vossmer::text
