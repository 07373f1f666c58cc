// CSS grid layout: explicit and implicit tracks, line-based and automatic
// placement (row or column flow, sparse or dense), the track sizing algorithm
// (intrinsic sizes, maximising, flexible tracks, stretching auto tracks) and
// track and item alignment.

#include <limits>

#include "engine.hpp"

namespace vossmer::layout {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

struct Span {
    int start = 0;  // track index, after placement
    int end = 0;    // one past the last track
    int count() const { return end - start; }
};

struct GridItem {
    NodeId id;
    const Style* style;
    Span span[2];  // by axis: columns, rows
    BoxSizes box;
    Edges<std::optional<float>> margin;  // absent = auto
    AlignItems align[2];                 // justify-self, align-self
    // Intrinsic contributions per axis (outer sizes), computed on demand.
    std::optional<float> min_content[2];
    std::optional<float> max_content[2];
    float position[2] = {0, 0};
    float baseline = 0;  // from the margin-box top, after layout
    float extent[2] = {0, 0};
};

struct Track {
    TrackSize declared;  // as the style gives it
    TrackSize sizing;    // in use: percentages of an unknown size are auto
    float base = 0;
    float limit = 0;
    // A growth limit that was infinite until a spanning item set it keeps
    // taking the space the next spanning items bring.
    bool infinitely_growable = false;
    bool flexible() const { return sizing.max.kind == TrackBound::Kind::fr; }
};

// Resolves one axis of an item's placement against the explicit grid into
// lines numbered from 0 at the first explicit line. Returns no start when the
// item is placed automatically on that axis, with `span` set.
struct Resolved {
    std::optional<int> start;
    int span = 1;
};

// Placements reach at most this many tracks before or after the explicit
// grid, so that a stray line number cannot make the grid enormous.
constexpr int track_limit = 1000;

Resolved resolve_lines(const GridLine& line, int explicit_tracks) {
    auto to_line = [&](int16_t n) -> int {
        return std::clamp(n > 0 ? n - 1 : explicit_tracks + 1 + n, -track_limit,
                          explicit_tracks + track_limit);
    };
    const GridPlacement& s = line.start;
    const GridPlacement& e = line.end;
    using K = GridPlacement::Kind;
    bool s_line = s.kind == K::line && s.value != 0;
    bool e_line = e.kind == K::line && e.value != 0;
    int s_span = s.kind == K::span ? std::clamp<int>(s.value, 1, track_limit) : 0;
    int e_span = e.kind == K::span ? std::clamp<int>(e.value, 1, track_limit) : 0;
    if (s_line && e_line) {
        int a = to_line(s.value), b = to_line(e.value);
        if (a > b) std::swap(a, b);
        if (a == b) b = a + 1;
        return {a, b - a};
    }
    if (s_line) return {to_line(s.value), e_span ? e_span : 1};
    if (e_line) {
        int n = s_span ? s_span : 1;
        return {to_line(e.value) - n, n};
    }
    return {std::nullopt, s_span ? s_span : (e_span ? e_span : 1)};
}

// Occupied cells of the grid, growing on demand; coordinates are already
// shifted to be non-negative.
class Occupancy {
  public:
    bool free(int row, int col, int rows, int cols) const {
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c)
                if (taken(r, c)) return false;
        return true;
    }
    void take(int row, int col, int rows, int cols) {
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c) {
                if (static_cast<std::size_t>(r) >= cells_.size()) cells_.resize(r + 1);
                auto& line = cells_[r];
                if (static_cast<std::size_t>(c) >= line.size()) line.resize(c + 1, false);
                line[c] = true;
            }
    }

  private:
    bool taken(int r, int c) const {
        if (static_cast<std::size_t>(r) >= cells_.size()) return false;
        const auto& line = cells_[r];
        return static_cast<std::size_t>(c) < line.size() && line[c];
    }
    std::vector<std::vector<bool>> cells_;
};

// Places every item (CSS grid "auto-placement" with sparse or dense packing).
// Returns the number of tracks per axis; `offset` receives, per axis, the index
// of the first explicit track.
void place_items(std::vector<GridItem>& items, const Style& s, int explicit_count[2], int track_count[2],
                 int offset[2]) {
    const bool column_flow =
        s.grid_auto_flow == GridAutoFlow::column || s.grid_auto_flow == GridAutoFlow::column_dense;
    const bool dense =
        s.grid_auto_flow == GridAutoFlow::row_dense || s.grid_auto_flow == GridAutoFlow::column_dense;
    // Work in (major, minor) terms: the flow axis's tracks are "minor" cells
    // of a "major" line (rows for row flow).
    const int minor_axis = column_flow ? 1 : 0;  // columns for row flow
    const int major_axis = 1 - minor_axis;

    std::vector<std::array<Resolved, 2>> resolved(items.size());
    int lowest[2] = {0, 0};
    int highest[2] = {explicit_count[0], explicit_count[1]};
    int widest_auto[2] = {0, 0};  // the largest span of an item placed automatically
    for (std::size_t i = 0; i < items.size(); ++i) {
        resolved[i][0] = resolve_lines(items[i].style->grid_column, explicit_count[0]);
        resolved[i][1] = resolve_lines(items[i].style->grid_row, explicit_count[1]);
        for (int a = 0; a < 2; ++a) {
            const Resolved& r = resolved[i][a];
            if (r.start) {
                lowest[a] = std::min(lowest[a], *r.start);
                highest[a] = std::max(highest[a], *r.start + r.span);
            } else {
                widest_auto[a] = std::max(widest_auto[a], r.span);
            }
        }
    }
    for (int a = 0; a < 2; ++a)
        offset[a] = -lowest[a];
    // Tracks before the explicit grid count into the width an automatically
    // placed item may take; only a wider item adds tracks, at the end.
    int minor_count = std::max(highest[minor_axis] - lowest[minor_axis], widest_auto[minor_axis]);

    Occupancy occupied;  // indexed (major, minor)
    auto place = [&](GridItem& it, int major, int minor, int major_span, int minor_span) {
        it.span[major_axis] = {major, major + major_span};
        it.span[minor_axis] = {minor, minor + minor_span};
        occupied.take(major, minor, major_span, minor_span);
    };

    std::vector<bool> done(items.size(), false);
    // 1. Items with a definite position on both axes.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& r = resolved[i];
        if (r[0].start && r[1].start) {
            place(items[i], *r[major_axis].start + offset[major_axis],
                  *r[minor_axis].start + offset[minor_axis], r[major_axis].span, r[minor_axis].span);
            done[i] = true;
        }
    }
    // 2. Items locked to a major line (a definite row for row flow).
    std::vector<int> line_cursor;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& r = resolved[i];
        if (done[i] || !r[major_axis].start) continue;
        int major = *r[major_axis].start + offset[major_axis];
        int span = r[minor_axis].span;
        if (line_cursor.size() <= static_cast<std::size_t>(major)) line_cursor.resize(major + 1, 0);
        int minor = dense ? 0 : line_cursor[major];
        while (!occupied.free(major, minor, r[major_axis].span, span))
            ++minor;
        place(items[i], major, minor, r[major_axis].span, span);
        line_cursor[major] = minor + span;
        minor_count = std::max(minor_count, minor + span);
        done[i] = true;
    }
    // 3. The remaining items, in order, with the auto-placement cursor.
    int cursor_major = 0, cursor_minor = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (done[i]) continue;
        const auto& r = resolved[i];
        int major_span = r[major_axis].span;
        int minor_span = r[minor_axis].span;
        if (dense) cursor_major = cursor_minor = 0;
        if (r[minor_axis].start) {
            int minor = *r[minor_axis].start + offset[minor_axis];
            if (!dense && minor < cursor_minor) ++cursor_major;
            cursor_minor = minor;
            while (!occupied.free(cursor_major, minor, major_span, minor_span))
                ++cursor_major;
        } else {
            for (;;) {
                if (cursor_minor + minor_span > minor_count) {
                    ++cursor_major;
                    cursor_minor = 0;
                    if (minor_span > minor_count) minor_count = minor_span;
                    continue;
                }
                if (occupied.free(cursor_major, cursor_minor, major_span, minor_span)) break;
                ++cursor_minor;
            }
        }
        place(items[i], cursor_major, cursor_minor, major_span, minor_span);
        cursor_minor += minor_span;
    }
    track_count[minor_axis] = minor_count;
    int major_count = highest[major_axis] - lowest[major_axis];
    for (const GridItem& it : items)
        major_count = std::max(major_count, it.span[major_axis].end);
    track_count[major_axis] = major_count;
}

// Shares `extra` equally between the base sizes of `targets`, none growing
// past its growth limit (an infinite limit never stops a track); what the
// limits leave over is shared by all of them.
void grow_bases(const std::vector<Track*>& targets, float extra) {
    if (!(extra > 0) || targets.empty()) return;
    std::vector<Track*> open = targets;
    // Each round either places all of `extra` or caps at least one track.
    for (std::size_t round = 0; round <= targets.size() && extra > 1e-4f && !open.empty(); ++round) {
        const float share = extra / static_cast<float>(open.size());
        std::size_t kept = 0;
        for (Track* t : open) {
            const float room = std::max(t->limit - t->base, 0.0f);
            const float add = std::min(share, room);
            t->base += add;
            extra -= add;
            if (room > share) open[kept++] = t;
        }
        open.resize(kept);
    }
    if (extra > 1e-4f) {
        const float share = extra / static_cast<float>(targets.size());
        for (Track* t : targets)
            t->base += share;
    }
    for (Track* t : targets)
        if (t->limit < t->base) t->limit = t->base;
}

// Shares `extra` equally between the growth limits of `targets` that are
// not set yet (counting from the base size) or were set by a spanning item;
// a limit set otherwise takes none, unless every target has one.
void grow_limits(const std::vector<Track*>& targets, float extra) {
    if (targets.empty()) return;
    if (!(extra > 0)) {
        // An item that needs nothing more still sets the limits it reaches
        // to their base sizes: later items' base sizes stop there.
        for (Track* t : targets) {
            if (!std::isinf(t->limit)) continue;
            t->limit = t->base;
            t->infinitely_growable = true;
        }
        return;
    }
    std::size_t open = 0;
    for (const Track* t : targets)
        if (std::isinf(t->limit) || t->infinitely_growable) ++open;
    const float share = extra / static_cast<float>(open ? open : targets.size());
    for (Track* t : targets) {
        if (std::isinf(t->limit)) {
            t->limit = t->base + share;
            t->infinitely_growable = true;
        } else if (!open || t->infinitely_growable) {
            t->limit += share;
        }
    }
}

TrackSize implicit_track(const std::vector<TrackSize>& pattern, int index_from_explicit_end, bool before) {
    if (pattern.empty()) return TrackSize::automatic();
    int n = static_cast<int>(pattern.size());
    if (before) return pattern[(n - (index_from_explicit_end % n)) % n];
    return pattern[index_from_explicit_end % n];
}

bool is_intrinsic_kind(TrackBound::Kind k) {
    return k == TrackBound::Kind::auto_ || k == TrackBound::Kind::min_content ||
           k == TrackBound::Kind::max_content;
}
// One axis while its tracks are sized: the tracks, the space they may take
// and the container's size on the axis when it is definite.
struct TrackAxis {
    int a;  // 0 for columns, 1 for rows
    Axis ax;
    std::vector<Track>& ts;
    AvailableSpace space;
    std::optional<float> definite;
    // What percentage tracks resolve against where the size is not definite
    // (a height through the aspect ratio).
    std::optional<float> percent_basis = std::nullopt;
    float gaps_total = 0;

    bool spans_flexible(const GridItem& it) const {
        for (int t = it.span[a].start; t < it.span[a].end; ++t)
            if (ts[t].flexible()) return true;
        return false;
    }
};

// One run of the grid algorithm over a container: what is known of the
// container, its items and its tracks, as the passes below fill them in.
struct GridRun {
    Engine& engine;
    NodeId id;
    const LayoutInput& in;
    const Style& s;
    const BoxSizes& b;
    OptionalSize& known;  // an auto width fitted to the content is fixed here
    const Size<float> pb;
    OptionalSize inner;  // the content box as far as it is known
    OptionalSize inner_min;
    // The content-box minimum the style gives, also while only the content's
    // size is asked for: auto tracks stretch into it.
    OptionalSize style_min;
    Size<AvailableSpace> avail;
    float gap[2] = {0, 0};
    std::vector<GridItem> items;
    int explicit_count[2] = {0, 0};
    int track_count[2] = {0, 0};
    int offset[2] = {0, 0};  // per axis, the index of the first explicit track
    std::vector<Track> tracks[2];
    float content[2] = {0, 0};  // the tracks' extent with their gaps
    Size<float> size;           // the container's border box
    std::vector<float> track_start[2];
    // Set once the rows are sized and the columns are sized again in them.
    bool rows_known = false;
    // A height through the aspect ratio while only the content is measured.
    std::optional<float> ratio_rows_height;
    // Reused by the steps that grow tracks for spanning items.
    std::vector<Track> scratch_tracks;
    std::vector<float> scratch_increase;

    GridRun(Engine& engine, NodeId id, const LayoutInput& in, const BoxSizes& b, OptionalSize& known)
        : engine(engine), id(id), in(in), s(engine.style(id)), b(b), known(known), pb(b.padding_border) {
        resolve_available_space();
    }

    void resolve_available_space() {
        inner = content_box(known, pb);
        // A height the parent found from the content is the grid's size, not
        // a definite height its rows are sized in (one through its ratio is).
        if (in.height_indefinite && s.size.height.is_auto() && !s.aspect_ratio) inner.height = std::nullopt;
        inner_min = without_padding_border(b.min, pb);
        const BoxSizes styled = resolve_box(s, in.parent_size);
        style_min = without_padding_border(styled.min, styled.padding_border);
        for (Axis a : {Axis::horizontal, Axis::vertical}) {
            avail.get(a) =
                content_space(inner.get(a), in.available_space.get(a), sum(b.margin, a) + pb.get(a));
            if (avail.get(a).is_definite()) avail.get(a).value = std::max(0.0f, avail.get(a).value);
        }
        // An auto height is the content's height: rows are sized without a limit.
        // A height through the aspect ratio is definite: while the content is
        // measured, the rows are sized in it and their percentages resolve
        // against it (a box the content makes taller is then laid out in that
        // height).
        if (!inner.height) {
            const std::optional<float> ratio_height = with_ratio_height({}, s, in, known.width).height;
            inner.height = ratio_height;
            avail.height =
                ratio_height ? AvailableSpace::definite(*ratio_height) : AvailableSpace::max_content();
            // Percentage rows resolve against that height.
            if (ratio_height) ratio_rows_height = *ratio_height;
        }
        gap[0] = s.gap.width.resolve(inner.width).value_or(0.0f);
        gap[1] = s.gap.height.resolve(inner.height).value_or(0.0f);
    }

    // The in-flow children in order, their alignment resolved.
    void collect_items() {
        engine.for_each_in_flow_child(id, [&](NodeId c, const Style& cs) {
            GridItem it;
            it.id = c;
            it.style = &cs;
            // A grid item's percentages refer to its grid area, unknown while
            // the columns are sized.
            it.box = resolve_box(cs, {});
            it.margin = resolve_edges_auto(cs.margin, std::nullopt);
            // `normal` stretches items, except an item with an aspect ratio in
            // the block axis: its height follows from its (stretched) width.
            // An auto width that auto margins or its own alignment keep from
            // stretching lets the height stretch instead, and the width
            // follow it.
            it.align[0] = cs.justify_self.value_or(s.justify_items.value_or(AlignItems::stretch));
            const bool width_held = cs.size.width.is_auto() && (it.align[0] != AlignItems::stretch ||
                                                                !it.margin.left || !it.margin.right);
            it.align[1] = cs.align_self.value_or(s.align_items.value_or(
                cs.aspect_ratio && !width_held ? AlignItems::start : AlignItems::stretch));
            items.push_back(it);
        });
    }

    // Placement, then the explicit tracks with the implicit ones around them.
    void place_items_and_tracks() {
        explicit_count[0] = static_cast<int>(s.grid_template_columns.size());
        explicit_count[1] = static_cast<int>(s.grid_template_rows.size());
        place_items(items, s, explicit_count, track_count, offset);
        for (int a = 0; a < 2; ++a) {
            const auto& templ = a == 0 ? s.grid_template_columns : s.grid_template_rows;
            const auto& pattern = a == 0 ? s.grid_auto_columns : s.grid_auto_rows;
            tracks[a].resize(track_count[a]);
            for (int t = 0; t < track_count[a]; ++t) {
                int e = t - offset[a];
                TrackSize ts;
                if (e < 0)
                    ts = implicit_track(pattern, -e, true);
                else if (e < explicit_count[a])
                    ts = templ[e];
                else
                    ts = implicit_track(pattern, e - explicit_count[a], false);
                if (ts.min.kind == TrackBound::Kind::fr) ts.min = {};
                tracks[a][t].declared = ts;
            }
        }
    }

    // Whether an item with an aspect ratio and no size of its own takes its
    // height from its rows when its width is asked for: with `normal` or
    // stretch alignment in the block axis and no auto margins there; in the
    // inline axis stretch, or another alignment without auto margins. A
    // percentage width is auto here: its area is unknown while the columns
    // are sized.
    bool height_follows_rows(const GridItem& it) const {
        const Style& cs = *it.style;
        const bool width_open = cs.size.width.is_auto() || cs.size.width.kind == Dimension::Kind::percent;
        if (!cs.aspect_ratio || !width_open || !cs.size.height.is_auto()) return false;
        const std::optional<AlignItems> block = cs.align_self.or_else([&] { return s.align_items; });
        const std::optional<AlignItems> inline_ = cs.justify_self.or_else([&] { return s.justify_items; });
        // Auto margins across keep the width from stretching, not the height.
        const bool inline_margins = it.margin.left && it.margin.right;
        return (!block || block == AlignItems::stretch) &&
               (!inline_ || inline_ == AlignItems::stretch || inline_margins) && it.margin.top &&
               it.margin.bottom;
    }

    // Whether an item without a ratio of its own is stretched to its rows'
    // height, which its content's width may follow.
    bool stretched_in_rows(const GridItem& it) const {
        const Style& cs = *it.style;
        if (cs.aspect_ratio || !cs.size.height.is_auto()) return false;
        const std::optional<AlignItems> block = cs.align_self.or_else([&] { return s.align_items; });
        return (!block || block == AlignItems::stretch) && it.margin.top && it.margin.bottom;
    }

    // Whether the rows stretch such an item beyond the height it asked for.
    bool stretched_taller(GridItem& it) {
        return stretched_in_rows(it) && area(it, 1) > contribution(it, 1, false) + 0.01f;
    }

    // Whether an item's auto width follows through its aspect ratio from a
    // percentage height, which its rows resolve.
    static bool width_from_percent_height(const GridItem& it) {
        const Style& cs = *it.style;
        return cs.aspect_ratio && cs.size.width.is_auto() && cs.size.height.kind == Dimension::Kind::percent;
    }

    // Whether an item's stretch on an axis is asked for (by the item or the
    // container) rather than the default of `normal`.
    bool explicit_stretch(const GridItem& it, int a) const {
        const std::optional<AlignItems> own = a == 0 ? it.style->justify_self : it.style->align_self;
        const std::optional<AlignItems> all = a == 0 ? s.justify_items : s.align_items;
        return own.or_else([&] { return all; }) == AlignItems::stretch;
    }
    static float outer_margin(const GridItem& it, Axis a) {
        return it.margin.start(a).value_or(0) + it.margin.end(a).value_or(0);
    }
    // The space an item's area spans on an axis, from the current base sizes.
    float area(const GridItem& it, int a) const {
        float w = 0;
        for (int t = it.span[a].start; t < it.span[a].end; ++t)
            w += tracks[a][t].base;
        return w + gap[a] * static_cast<float>(it.span[a].count() - 1);
    }
    // Before the rows are sized, the height an item stretched in the block
    // axis takes in rows that all have a fixed maximum: the rows are taken at
    // that maximum (any other row is unbounded, and the height unknown).
    std::optional<float> fixed_rows_height(const GridItem& it) const {
        if (it.align[1] != AlignItems::stretch || !it.margin.top || !it.margin.bottom ||
            !it.style->size.height.is_auto())
            return std::nullopt;
        float rows = gap[1] * static_cast<float>(it.span[1].count() - 1);
        for (int t = it.span[1].start; t < it.span[1].end; ++t) {
            const TrackBound& m = tracks[1][t].declared.max;
            if (m.kind == TrackBound::Kind::length)
                rows += m.value;
            else if (m.kind == TrackBound::Kind::percent && inner.height)
                rows += percent_of(m.value, *inner.height);
            else
                return std::nullopt;
        }
        return std::max(
            clamp_opt(rows - outer_margin(it, Axis::vertical), it.box.min.height, it.box.max.height),
            it.box.padding_border.height);
    }
    // An item's known size on the other axis while sizing axis `a`: for rows,
    // the width it will get in its columns.
    std::optional<float> cross_known(const GridItem& it, int a) const {
        if (a == 0) {
            if (!rows_known) return fixed_rows_height(it);
            if (!height_follows_rows(it) && !stretched_in_rows(it)) return std::nullopt;
            return std::max(clamp_opt(area(it, 1) - outer_margin(it, Axis::vertical), it.box.min.height,
                                      it.box.max.height),
                            it.box.padding_border.height);
        }
        Axis ca = Axis::horizontal;
        if (it.box.size.width) return clamp_opt(it.box.size.width, it.box.min.width, it.box.max.width);
        if (it.align[0] == AlignItems::stretch && it.margin.left && it.margin.right)
            return std::max(clamp_opt(area(it, 0) - outer_margin(it, ca), it.box.min.width, it.box.max.width),
                            it.box.padding_border.width);
        return std::nullopt;
    }
    float contribution(GridItem& it, int a, bool max) {
        std::optional<float>& slot = max ? it.max_content[a] : it.min_content[a];
        if (slot) return *slot;
        Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
        OptionalSize k;
        k.get(other(ax)) = cross_known(it, a);
        Size<AvailableSpace> av;
        av.get(ax) = max ? AvailableSpace::max_content() : AvailableSpace::min_content();
        av.get(other(ax)) = a == 1 ? AvailableSpace::definite(area(it, 0)) : AvailableSpace::max_content();
        OptionalSize area_size;
        if (a == 1) area_size.width = area(it, 0);
        // Once the rows are known, a percentage height resolves against them.
        if (a == 0 && rows_known) area_size.height = area(it, 1);
        float v = engine.measure_size(it.id, k, area_size, av).get(ax) + outer_margin(it, ax);
        slot = v;
        return v;
    }
    // The smallest outer size an item may take on an axis (its automatic
    // minimum is its min-content size, or zero when it spans a flexible track).
    float minimum_contribution(GridItem& it, int a, bool spans_flexible) {
        Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
        if (it.box.size.get(ax)) return contribution(it, a, false);
        if (!it.style->min_size.get(ax).is_auto())
            return std::max(it.box.min.get(ax).value_or(0.0f), it.box.padding_border.get(ax)) +
                   outer_margin(it, ax);
        // A scroll container, or an item spanning several tracks one of which
        // is flexible, has no automatic minimum.
        if (is_scroll_container(*it.style, ax) || (spans_flexible && it.span[a].count() > 1))
            return it.box.padding_border.get(ax) + outer_margin(it, ax);
        // Limited by fixed maximums, but never below its padding and border.
        return std::max(limited_by_fixed_maximum(it, a, contribution(it, a, false)),
                        it.box.padding_border.get(ax) + outer_margin(it, ax));
    }
    // A contribution limited by the spanned tracks' maximums where all are fixed.
    float limited_by_fixed_maximum(const GridItem& it, int a, float c) const {
        float fixed_max = 0;
        const Axis track_axis = a == 0 ? Axis::horizontal : Axis::vertical;
        for (int t = it.span[a].start; t < it.span[a].end; ++t) {
            const TrackBound& m = tracks[a][t].sizing.max;
            if (m.kind == TrackBound::Kind::length)
                fixed_max += m.value;
            else if (m.kind == TrackBound::Kind::percent && inner.get(track_axis))
                fixed_max += percent_of(m.value, *inner.get(track_axis));
            else
                return c;
        }
        return std::min(c, fixed_max + gap[a] * static_cast<float>(it.span[a].count() - 1));
    }
    // The contribution an auto minimum takes while the grid is sized under a
    // min- or max-content constraint: the min-content contribution, limited
    // by fixed maximums of the spanned tracks, floored by the minimum
    // contribution. An item with a minimum size of its own brings that.
    float limited_min_content(GridItem& it, int a) {
        const Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
        if (!it.box.size.get(ax) && !it.style->min_size.get(ax).is_auto())
            return minimum_contribution(it, a, false);
        return std::max(limited_by_fixed_maximum(it, a, contribution(it, a, false)),
                        minimum_contribution(it, a, false));
    }

    // The track sizing algorithm over one axis, step by step.
    void size_tracks(int a) {
        const Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
        TrackAxis axis{a, ax, tracks[a], avail.get(ax), inner.get(ax)};
        if (a == 1 && !axis.definite) axis.percent_basis = ratio_rows_height;
        initialize_tracks(axis);
        resolve_intrinsic_sizes(axis);
        maximize_tracks(axis);
        expand_flexible_tracks(axis);
        stretch_auto_tracks(axis);
    }

    // Step 1: base sizes and growth limits from the fixed bounds.
    void initialize_tracks(TrackAxis& axis) {
        const std::optional<float> basis = axis.definite ? axis.definite : axis.percent_basis;
        auto resolve_bound = [&](TrackBound bnd) -> std::optional<float> {
            if (bnd.kind == TrackBound::Kind::length) return bnd.value;
            if (bnd.kind == TrackBound::Kind::percent && basis) return percent_of(bnd.value, *basis);
            return std::nullopt;
        };
        // Percentages against an indefinite size behave as auto.
        for (Track& t : axis.ts) {
            t.sizing = t.declared;
            if (t.sizing.min.kind == TrackBound::Kind::percent && !basis) t.sizing.min = {};
            if (t.sizing.max.kind == TrackBound::Kind::percent && !basis) t.sizing.max = {};
            t.base = resolve_bound(t.sizing.min).value_or(0.0f);
            std::optional<float> lim = resolve_bound(t.sizing.max);
            t.limit = lim ? std::max(*lim, t.base) : infinity;
            t.infinitely_growable = false;
        }
        axis.gaps_total = axis.ts.empty() ? 0 : gap[axis.a] * static_cast<float>(axis.ts.size() - 1);
    }

    // Step 2: intrinsic sizes: single-span items first, then by growing span,
    // then the items crossing flexible tracks.
    void resolve_intrinsic_sizes(TrackAxis& axis) {
        const int a = axis.a;
        std::vector<Track>& ts = axis.ts;
        // Items spanning no flexible track, by growing span count.
        std::vector<GridItem*> by_span;
        for (GridItem& it : items)
            if (!axis.spans_flexible(it)) by_span.push_back(&it);
        std::stable_sort(by_span.begin(), by_span.end(), [&](const GridItem* x, const GridItem* y) {
            return x->span[a].count() < y->span[a].count();
        });
        std::vector<Track*> targets;
        std::vector<GridItem*> group;
        for (std::size_t i = 0; i < by_span.size(); ++i) {
            GridItem* item = by_span[i];
            if (item->span[a].count() == 1) {
                fit_single_span_item(*item, axis);
                continue;
            }
            group.push_back(item);
            if (i + 1 == by_span.size() || by_span[i + 1]->span[a].count() != item->span[a].count()) {
                fit_spanning_items(group, axis);
                group.clear();
            }
        }
        // Items crossing flexible tracks grow the flexible tracks' bases, by
        // their flex factors: the intrinsic minimums by the items' minimum
        // contributions, then the content-based ones by their min-content
        // contributions and the max-content ones by their max-content ones.
        // In each step every item sees the sizes the step started from, and a
        // track grows by the most any of them asks.
        using K = TrackBound::Kind;
        std::vector<float>& planned = scratch_increase;
        auto grow = [&](auto&& grows, auto&& needed) {
            planned.assign(ts.size(), 0.0f);
            for (GridItem& it : items) {
                if (!axis.spans_flexible(it)) continue;
                float bases = gap[a] * static_cast<float>(it.span[a].count() - 1);
                targets.clear();
                for (int t = it.span[a].start; t < it.span[a].end; ++t) {
                    bases += ts[t].base;
                    if (ts[t].flexible() && grows(ts[t].sizing.min.kind)) targets.push_back(&ts[t]);
                }
                if (targets.empty()) continue;
                const float extra = needed(it) - bases;
                if (!(extra > 0)) continue;
                // Shared in proportion to the tracks' flex factors (equally
                // where they are all zero).
                float factors = 0;
                for (const Track* tr : targets)
                    factors += tr->sizing.max.value;
                for (Track* tr : targets) {
                    const float add = factors > 0 ? extra * tr->sizing.max.value / factors
                                                  : extra / static_cast<float>(targets.size());
                    float& p = planned[static_cast<std::size_t>(tr - ts.data())];
                    p = std::max(p, add);
                }
            }
            for (std::size_t t = 0; t < ts.size(); ++t)
                ts[t].base += planned[t];
        };
        grow(is_intrinsic_kind, [&](GridItem& it) { return minimum_contribution(it, a, true); });
        grow([](K k) { return k == K::min_content || k == K::max_content; },
             [&](GridItem& it) { return contribution(it, a, false); });
        grow([](K k) { return k == K::max_content; },
             [&](GridItem& it) { return contribution(it, a, true); });
        for (Track& t : ts) {
            if (std::isinf(t.limit)) t.limit = t.base;
            if (t.limit < t.base) t.limit = t.base;
        }
    }

    // An item in one track sizes that track's intrinsic bounds.
    void fit_single_span_item(GridItem& it, TrackAxis& axis) {
        const int a = axis.a;
        Track& t = axis.ts[it.span[a].start];
        switch (t.sizing.min.kind) {
            case TrackBound::Kind::min_content:
                t.base = std::max(t.base, contribution(it, a, false));
                break;
            case TrackBound::Kind::max_content:
                t.base = std::max(t.base, contribution(it, a, true));
                break;
            case TrackBound::Kind::auto_:
                t.base = std::max(t.base, axis.space.kind == AvailableSpace::Kind::max_content
                                              ? limited_min_content(it, a)
                                              : minimum_contribution(it, a, false));
                break;
            default:
                break;
        }
        if (t.sizing.max.kind == TrackBound::Kind::min_content) {
            float c = contribution(it, a, false);
            t.limit = std::isinf(t.limit) ? c : std::max(t.limit, c);
        } else if (t.sizing.max.kind == TrackBound::Kind::max_content ||
                   t.sizing.max.kind == TrackBound::Kind::auto_) {
            float c = contribution(it, a, true);
            t.limit = std::isinf(t.limit) ? c : std::max(t.limit, c);
        }
        if (t.limit < t.base) t.limit = t.base;
    }

    // Items spanning the same number of tracks grow the intrinsic minimums of
    // their tracks (by their minimum contributions), then the content-based
    // ones (min-content contributions) and the max-content ones (max-content
    // contributions), then the intrinsic maximums (min-content contributions)
    // and the max-content ones (max-content contributions). In each step every
    // item sees the sizes the step started from, and a track grows by the
    // most any of them asks.
    void fit_spanning_items(const std::vector<GridItem*>& group, TrackAxis& axis) {
        const int a = axis.a;
        std::vector<Track>& ts = axis.ts;
        const bool max_content_space = axis.space.kind == AvailableSpace::Kind::max_content;
        using K = TrackBound::Kind;
        std::vector<Track>& trial = scratch_tracks;
        std::vector<float>& planned = scratch_increase;
        std::vector<Track*> targets;
        auto step = [&](bool limits, auto&& grows, auto&& needed) {
            planned.assign(ts.size(), 0.0f);
            std::vector<bool> affected(ts.size(), false);
            for (GridItem* it : group) {
                trial = ts;
                float sizes = gap[a] * static_cast<float>(it->span[a].count() - 1);
                targets.clear();
                for (int t = it->span[a].start; t < it->span[a].end; ++t) {
                    const Track& tr = ts[t];
                    sizes += limits && !std::isinf(tr.limit) ? tr.limit : tr.base;
                    if (grows(limits ? tr.sizing.max.kind : tr.sizing.min.kind)) targets.push_back(&trial[t]);
                }
                if (limits)
                    grow_limits(targets, needed(*it) - sizes);
                else
                    grow_bases(targets, needed(*it) - sizes);
                for (int t = it->span[a].start; t < it->span[a].end; ++t) {
                    const Track &before = ts[t], &after = trial[t];
                    if (!limits) {
                        planned[t] = std::max(planned[t], after.base - before.base);
                    } else if (!std::isinf(after.limit)) {
                        affected[t] = affected[t] || std::isinf(before.limit) || after.infinitely_growable;
                        planned[t] =
                            std::max(planned[t],
                                     after.limit - (std::isinf(before.limit) ? before.base : before.limit));
                    }
                }
            }
            for (std::size_t t = 0; t < ts.size(); ++t) {
                Track& tr = ts[t];
                if (!limits) {
                    tr.base += planned[t];
                    if (tr.limit < tr.base) tr.limit = tr.base;
                } else if (std::isinf(tr.limit) && affected[t]) {
                    tr.limit = tr.base + planned[t];
                    tr.infinitely_growable = true;
                } else if (!std::isinf(tr.limit)) {
                    tr.limit += planned[t];
                }
            }
        };
        step(false, is_intrinsic_kind, [&](GridItem& it) {
            return max_content_space ? limited_min_content(it, a) : minimum_contribution(it, a, false);
        });
        step(
            false, [](K k) { return k == K::min_content || k == K::max_content; },
            [&](GridItem& it) { return contribution(it, a, false); });
        step(
            false, [](K k) { return k == K::max_content; },
            [&](GridItem& it) { return contribution(it, a, true); });
        step(true, is_intrinsic_kind, [&](GridItem& it) { return contribution(it, a, false); });
        step(
            true, [](K k) { return k == K::max_content || k == K::auto_; },
            [&](GridItem& it) { return contribution(it, a, true); });
    }

    // Step 3: maximise tracks: share free space up to the growth limits.
    static void maximize_tracks(TrackAxis& axis) {
        std::vector<Track>& ts = axis.ts;
        float used = axis.gaps_total;
        for (const Track& t : ts)
            used += t.base;
        std::optional<float> free_space;
        if (axis.space.is_definite()) free_space = axis.space.value - used;
        if (axis.space.kind == AvailableSpace::Kind::max_content) {
            for (Track& t : ts)
                if (!t.flexible()) t.base = t.limit;
        } else if (free_space && *free_space > 0) {
            float free = *free_space;
            std::vector<Track*> open;
            for (Track& t : ts)
                if (t.limit > t.base) open.push_back(&t);
            // Each round either fills the free space or caps a track.
            for (std::size_t round = 0; round <= ts.size() && free > 1e-4f && !open.empty(); ++round) {
                float share = free / static_cast<float>(open.size());
                std::vector<Track*> next;
                for (Track* t : open) {
                    float add = std::min(share, t->limit - t->base);
                    t->base += add;
                    free -= add;
                    if (t->limit > t->base + 1e-5f) next.push_back(t);
                }
                open = next;
            }
        }
    }

    // Step 4: expand flexible tracks to the size of one `fr`.
    void expand_flexible_tracks(TrackAxis& axis) {
        std::vector<Track>& ts = axis.ts;
        bool any_flexible = std::any_of(ts.begin(), ts.end(), [](const Track& t) { return t.flexible(); });
        if (!any_flexible) return;
        float fr = 0;
        if (axis.definite || axis.space.is_definite())
            fr = fr_in_space(axis);
        else if (axis.space.kind == AvailableSpace::Kind::max_content)
            fr = fr_of_content(axis);
        for (Track& t : ts)
            if (t.flexible()) t.base = std::max(t.base, fr * t.sizing.max.value);
    }

    // The size of one `fr` in definite space: flexible tracks whose share
    // would fall below their base size count as inflexible, until none does.
    static float fr_in_space(const TrackAxis& axis) {
        const std::vector<Track>& ts = axis.ts;
        float fr = 0;
        float leftover_space = axis.definite ? *axis.definite : axis.space.value;
        std::vector<bool> inflexible(ts.size(), false);
        for (;;) {
            float leftover = leftover_space - axis.gaps_total, flex_sum = 0;
            for (std::size_t t = 0; t < ts.size(); ++t) {
                if (ts[t].flexible() && !inflexible[t])
                    flex_sum += ts[t].sizing.max.value;
                else
                    leftover -= ts[t].base;
            }
            fr = leftover / std::max(flex_sum, 1.0f);
            bool changed = false;
            for (std::size_t t = 0; t < ts.size(); ++t) {
                if (ts[t].flexible() && !inflexible[t] && fr * ts[t].sizing.max.value < ts[t].base) {
                    inflexible[t] = true;
                    changed = true;
                }
            }
            if (!changed) break;
        }
        if (axis.space.kind != AvailableSpace::Kind::definite && !axis.definite) fr = 0;
        return fr;
    }

    // The size of one `fr` sized to content: the largest the flexible tracks'
    // bases and the items crossing them ask for.
    float fr_of_content(const TrackAxis& axis) {
        const int a = axis.a;
        const std::vector<Track>& ts = axis.ts;
        float fr = 0;
        for (const Track& t : ts)
            if (t.flexible())
                fr = std::max(fr, t.sizing.max.value > 1 ? t.base / t.sizing.max.value : t.base);
        // An item's `fr` fills its max-content contribution; a flexible
        // track whose share would fall below its base size counts as
        // inflexible, until none does.
        std::vector<bool> inflexible;
        for (GridItem& it : items) {
            if (!axis.spans_flexible(it)) continue;
            const float space =
                contribution(it, a, true) - gap[a] * static_cast<float>(it.span[a].count() - 1);
            inflexible.assign(ts.size(), false);
            float item_fr = 0;
            for (bool changed = true; changed;) {
                float rest = space, flex_sum = 0;
                for (int t = it.span[a].start; t < it.span[a].end; ++t) {
                    if (ts[t].flexible() && !inflexible[t])
                        flex_sum += ts[t].sizing.max.value;
                    else
                        rest -= ts[t].base;
                }
                item_fr = rest / std::max(flex_sum, 1.0f);
                changed = false;
                for (int t = it.span[a].start; t < it.span[a].end; ++t) {
                    if (ts[t].flexible() && !inflexible[t] && item_fr * ts[t].sizing.max.value < ts[t].base) {
                        inflexible[t] = true;
                        changed = true;
                    }
                }
            }
            fr = std::max(fr, item_fr);
        }
        return fr;
    }

    // Step 5: stretch auto tracks into what is left of the space, or, where
    // the space is indefinite, of the container's minimum size.
    void stretch_auto_tracks(TrackAxis& axis) {
        std::vector<Track>& ts = axis.ts;
        std::optional<AlignContent> distribution = axis.a == 0 ? s.justify_content : s.align_content;
        if (distribution && distribution != AlignContent::stretch) return;
        std::optional<float> space = style_min.get(axis.ax);
        if (axis.space.is_definite())
            space = axis.definite || inner_min.get(axis.ax) ? std::optional(axis.space.value) : std::nullopt;
        if (!space) return;
        float left = *space - axis.gaps_total;
        for (const Track& t : ts)
            left -= t.base;
        int autos = 0;
        for (const Track& t : ts)
            autos += t.sizing.max.kind == TrackBound::Kind::auto_;
        if (left > 0 && autos > 0)
            for (Track& t : ts)
                if (t.sizing.max.kind == TrackBound::Kind::auto_) t.base += left / static_cast<float>(autos);
    }

    // Rows see the columns' final sizes, and items resolve percentages against
    // the width of their columns.
    void size_rows() {
        for (GridItem& it : items) {
            it.min_content[1] = it.max_content[1] = std::nullopt;
            const float width = area(it, 0);
            it.box = resolve_box(*it.style, {width, std::nullopt});
            it.margin = resolve_edges_auto(it.style->margin, width);
        }
        size_tracks(1);
    }
    float track_sum(int a) const {
        float total = tracks[a].empty() ? 0 : gap[a] * static_cast<float>(tracks[a].size() - 1);
        for (const Track& t : tracks[a])
            total += t.base;
        return total;
    }

    // The columns, an auto width fitted to them first, then the rows. Where
    // an item's width follows from its rows' height through its aspect
    // ratio, the columns and then the rows are sized once more in the rows
    // found (CSS grid 12.1, step 3).
    void size_columns_and_rows() {
        const OptionalSize first_known = known, first_inner = inner;
        const Size<AvailableSpace> first_avail = avail;
        const float first_gap[2] = {gap[0], gap[1]};
        size_columns_then_rows();
        if (!std::any_of(items.begin(), items.end(), [&](GridItem& it) {
                return height_follows_rows(it) || width_from_percent_height(it) || stretched_taller(it);
            }))
            return;
        rows_known = true;
        known = first_known, inner = first_inner, avail = first_avail;
        gap[0] = first_gap[0], gap[1] = first_gap[1];
        // The items' percentages are unknown again while the columns are sized.
        for (GridItem& it : items) {
            it.min_content[0] = it.max_content[0] = std::nullopt;
            it.box = resolve_box(*it.style, {});
            it.margin = resolve_edges_auto(it.style->margin, std::nullopt);
        }
        size_columns_then_rows();
    }
    void size_columns_then_rows() {
        if (!inner.width && avail.width.is_definite()) {
            // An auto width in definite space is fit-content: the max-content
            // width of the columns when it fits, else the space, but not below
            // their min-content width. The columns are then sized in that width.
            const float space = avail.width.value;
            avail.width = AvailableSpace::max_content();
            size_tracks(0);
            float width = track_sum(0);
            if (width > space) {
                avail.width = AvailableSpace::min_content();
                size_tracks(0);
                width = std::max(track_sum(0), space);
            }
            width = std::max(clamp_opt(width + pb.width, b.min.width, b.max.width), pb.width) - pb.width;
            inner.width = width;
            known.width = width + pb.width;
            avail.width = AvailableSpace::definite(width);
            // A percentage column gap resolves against the width found.
            gap[0] = s.gap.width.resolve(inner.width).value_or(0.0f);
            // A height through the aspect ratio follows the width found; the
            // rows are sized in it.
            if (!known.height && !in.content_size) {
                known = engine.with_aspect_ratio(id, known, aspect_of(s, pb), b, in.parent_size,
                                                 in.available_space);
                if (known.height) {
                    inner.height = std::max(0.0f, *known.height - pb.height);
                    avail.height = AvailableSpace::definite(*inner.height);
                    gap[1] = s.gap.height.resolve(inner.height).value_or(0.0f);
                }
            }
        }
        size_tracks(0);
        size_rows();
    }

    void sum_content() {
        for (int a = 0; a < 2; ++a) {
            content[a] = tracks[a].empty() ? 0 : gap[a] * static_cast<float>(tracks[a].size() - 1);
            for (const Track& t : tracks[a])
                content[a] += t.base;
        }
    }

    // The container's border box from its tracks.
    void size_container() {
        sum_content();
        size.width = known.width.value_or(
            std::max(clamp_opt(content[0] + pb.width, b.min.width, b.max.width), pb.width));
        size.height = known.height.value_or(
            std::max(clamp_opt(content[1] + pb.height, b.min.height, b.max.height), pb.height));
    }

    // Percentage tracks of an auto-sized grid counted as auto while the grid
    // was sized; they (and a percentage row gap) are resolved against that
    // size for the layout itself.
    void resolve_percentage_tracks() {
        auto has_percent = [](const std::vector<Track>& ts) {
            return std::any_of(ts.begin(), ts.end(), [](const Track& t) {
                return t.declared.min.kind == TrackBound::Kind::percent ||
                       t.declared.max.kind == TrackBound::Kind::percent;
            });
        };
        bool redo_columns = !inner.width && has_percent(tracks[0]);
        // A percentage row gap counted as zero while the height was found
        // resolves against that height, and the rows are sized again with it;
        // flexible rows take their share of that height.
        auto has_flexible = [](const std::vector<Track>& ts) {
            return std::any_of(ts.begin(), ts.end(), [](const Track& t) { return t.flexible(); });
        };
        bool redo_rows = !inner.height && (has_percent(tracks[1]) || has_flexible(tracks[1]) ||
                                           s.gap.height.kind == Dimension::Kind::percent);
        if (redo_columns) {
            inner.width = size.width - pb.width;
            avail.width = AvailableSpace::definite(*inner.width);
            size_tracks(0);
        }
        if (redo_columns || redo_rows) {
            if (redo_rows) {
                inner.height = size.height - pb.height;
                avail.height = AvailableSpace::definite(*inner.height);
                gap[1] = s.gap.height.resolve(inner.height).value_or(0.0f);
            }
            size_rows();
            sum_content();
        }
    }

    // Track positions with content distribution (justify-content and
    // align-content), and each item's area.
    void position_tracks() {
        for (int a = 0; a < 2; ++a) {
            Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
            float inner_size = size.get(ax) - pb.get(ax);
            float free = inner_size - content[a];
            std::optional<AlignContent> d = a == 0 ? s.justify_content : s.align_content;
            AlignContent v = d.value_or(AlignContent::start);
            std::size_t n = tracks[a].size();
            if ((v == AlignContent::space_between || v == AlignContent::space_around ||
                 v == AlignContent::space_evenly) &&
                (free < 0 || n == 0)) {
                v = v == AlignContent::space_between ? AlignContent::start : AlignContent::center;
                if (free < 0) v = AlignContent::start;
            }
            const Distribution dist = distribution_offsets(v, free, n);
            const float first = dist.first;
            const float between = dist.between;
            float pos = b.border.start(ax) + b.padding.start(ax) + first;
            track_start[a].resize(n + 1);
            for (std::size_t t = 0; t < n; ++t) {
                track_start[a][t] = pos;
                pos += tracks[a][t].base + gap[a] + between;
            }
            track_start[a][n] = pos;
            // Distributed space between two tracks counts into an item's area.
            for (GridItem& it : items) {
                int s0 = it.span[a].start, e0 = it.span[a].end;
                it.position[a] = track_start[a][s0];
                it.extent[a] = track_start[a][e0 - 1] + tracks[a][e0 - 1].base - track_start[a][s0];
            }
        }
    }

    // Items within their areas: sized, aligned (auto margins, then
    // justify-self and align-self) and laid out; the container's first baseline.
    void align_items(LayoutOutput& out) {
        for (GridItem& it : items) {
            const Style& cs = *it.style;
            const OptionalSize area_size{it.extent[0], it.extent[1]};
            it.box = resolve_box(cs, area_size);
            it.margin = resolve_edges_auto(cs.margin, it.extent[0]);
            OptionalSize k{clamp_opt(it.box.size.width, it.box.min.width, it.box.max.width),
                           clamp_opt(it.box.size.height, it.box.min.height, it.box.max.height)};
            const std::optional<AspectRatio> ratio = aspect_of(cs, it.box.padding_border);
            Size<AvailableSpace> av{AvailableSpace::definite(it.extent[0]),
                                    AvailableSpace::definite(it.extent[1])};
            auto stretch = [&](bool only_explicit) {
                for (int a = 0; a < 2; ++a) {
                    Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
                    if (k.get(ax) || (only_explicit && !explicit_stretch(it, a))) continue;
                    if (!(it.align[a] == AlignItems::stretch && it.margin.start(ax) && it.margin.end(ax)))
                        continue;
                    float v = it.extent[a] - outer_margin(it, ax);
                    // A height stretched while the width follows it through
                    // the ratio keeps the width within its limits: past one,
                    // the width is that limit and the height follows it.
                    if (ax == Axis::vertical && ratio && !k.width) {
                        const std::optional<float> w =
                            clamp_opt(ratio->width_from(v), it.box.min.width, it.box.max.width);
                        if (std::abs(*w - ratio->width_from(v)) > 1e-3f) {
                            k.width = std::max(*w, it.box.padding_border.width);
                            continue;
                        }
                    }
                    k.get(ax) = std::max(clamp_opt(v, it.box.min.get(ax), it.box.max.get(ax)),
                                         it.box.padding_border.get(ax));
                }
            };
            // An explicit stretch sets a size before the aspect ratio can; the
            // stretch of `normal` only where the ratio leaves the size open.
            stretch(true);
            k = engine.with_aspect_ratio(it.id, k, ratio, it.box, area_size, av);
            const bool both_open = ratio && !k.width && !k.height;
            stretch(false);
            const bool height_stretched = both_open && !k.width && k.height;
            k = engine.with_aspect_ratio(it.id, k, ratio, it.box, area_size, av);
            // The width that a height stretched by `normal` gives through the
            // ratio, held by its minimum or maximum, gives the height back.
            if (height_stretched && std::abs(ratio->width_from(*k.height) - *k.width) > 1e-3f)
                k.height =
                    std::max(clamp_opt(ratio->height_from(*k.width), it.box.min.height, it.box.max.height),
                             it.box.padding_border.height);
            // A grid area is definite; an item's own height is, unless it follows
            // from the item's content.
            const bool stretched_height = it.box.size.height || (it.align[1] == AlignItems::stretch &&
                                                                 it.margin.top && it.margin.bottom);
            LayoutOutput o =
                engine.compute(it.id, {in.run_mode, k, area_size, av, false, false, !stretched_height});
            Size<float> box{k.width.value_or(o.size.width), k.height.value_or(o.size.height)};
            Point<float> loc;
            for (int a = 0; a < 2; ++a)
                loc.get(a == 0 ? Axis::horizontal : Axis::vertical) =
                    it.position[a] + offset_in_area(it, a, box);
            if (in.run_mode == RunMode::perform_layout) {
                Node& n = engine.node(it.id);
                n.unrounded.size = box;
                n.unrounded.location = loc;
            }
            it.baseline = it.margin.top.value_or(0) + o.first_baseline.value_or(box.height);
            if (!out.first_baseline && o.first_baseline) out.first_baseline = loc.y + *o.first_baseline;
        }
    }

    // Where an item's border box starts in its area on an axis: auto margins
    // take the free space, else the item's alignment places it.
    static float offset_in_area(const GridItem& it, int a, Size<float> box) {
        Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
        std::optional<float> ms = it.margin.start(ax), me = it.margin.end(ax);
        float free = it.extent[a] - box.get(ax) - ms.value_or(0) - me.value_or(0);
        if (!ms || !me) {
            float f = std::max(free, 0.0f);
            if (!ms && !me)
                ms = f / 2, me = f / 2;
            else if (!ms)
                ms = f;
            else
                me = f;
            return *ms;
        }
        switch (it.align[a]) {
            case AlignItems::end:
            case AlignItems::flex_end:
                return *ms + free;
            case AlignItems::center:
                return *ms + free / 2;
            default:
                return *ms;
        }
    }

    // Baseline-aligned items of one row share the row's largest baseline.
    void align_baselines() {
        auto baseline_aligned = [](const GridItem& it) {
            return it.align[1] == AlignItems::baseline && it.margin.top && it.margin.bottom;
        };
        if (!std::any_of(items.begin(), items.end(), baseline_aligned)) return;
        std::vector<float> shared(tracks[1].size(), 0.0f);
        for (const GridItem& it : items)
            if (baseline_aligned(it))
                shared[it.span[1].start] = std::max(shared[it.span[1].start], it.baseline);
        for (const GridItem& it : items)
            if (baseline_aligned(it))
                engine.node(it.id).unrounded.location.y += shared[it.span[1].start] - it.baseline;
    }

    // The area of an absolutely positioned child: a child placed on grid lines
    // is positioned in the area between them; an auto or missing line is the
    // padding edge.
    Engine::Area area_of(NodeId child) {
        const Style& cs = engine.style(child);
        Engine::Area area;
        for (int a = 0; a < 2; ++a) {
            const Axis ax = a == 0 ? Axis::horizontal : Axis::vertical;
            const GridLine& gl = a == 0 ? cs.grid_column : cs.grid_row;
            const int n = static_cast<int>(tracks[a].size());
            auto to_line = [&](int16_t v) {
                return std::clamp(v > 0 ? v - 1 : explicit_count[a] + 1 + v, -track_limit,
                                  explicit_count[a] + track_limit) +
                       offset[a];
            };
            using K = GridPlacement::Kind;
            std::optional<int> first, last;
            if (gl.start.kind == K::line && gl.start.value != 0) first = to_line(gl.start.value);
            if (gl.end.kind == K::line && gl.end.value != 0) last = to_line(gl.end.value);
            // A span counts from the other line even where the grid does not
            // have that line; each missing line is then the padding edge.
            if (!first && last && gl.start.kind == K::span) first = *last - std::max<int>(1, gl.start.value);
            if (first && !last && gl.end.kind == K::span) last = *first + std::max<int>(1, gl.end.value);
            if (first && last && *first > *last) std::swap(first, last);
            // Two equal lines leave only the start one: the area spans the one
            // track after it, or, where the grid has no line after it, ends at
            // the padding edge.
            if (first && last && *first == *last && *first + 1 <= n) last = *first + 1;
            const bool one_line = first && last && *first == *last;
            float lo = b.border.start(ax);
            float hi = size.get(ax) - b.border.end(ax);
            // Without tracks the only line is where the content alignment puts
            // it (at the content edge for the default).
            const float content_start =
                track_start[a].empty() ? b.border.start(ax) + b.padding.start(ax) : track_start[a][0];
            if (n == 0 && first == 0) lo = content_start;
            if (n == 0 && last == 0 && !one_line) hi = content_start;
            if (first && *first >= 0 && *first < n) lo = track_start[a][*first];
            if (first && *first == n && n > 0) lo = track_start[a][n - 1] + tracks[a][n - 1].base;
            if (last && !one_line && *last > 0 && *last <= n)
                hi = track_start[a][*last - 1] + tracks[a][*last - 1].base;
            area.origin.get(ax) = lo;
            area.size.get(ax) = std::max(0.0f, hi - lo);
        }
        return area;
    }

    // Without insets on an axis, a child is aligned in its containing block by
    // its own alignment (justify-self, align-self, or the container's items
    // alignment), as the sole item of that area would be; `normal` and
    // `stretch` place it at the start.
    void layout_absolute_children() {
        auto area_of_child = [&](NodeId child) { return area_of(child); };
        const Engine::ContainingBlock containing_block = area_of_child;
        engine.layout_absolute_children(
            id, size, b.border,
            [&](NodeId child, Axis axis, float outer) {
                const Style& cs = engine.style(child);
                const Engine::Area area = area_of(child);
                const std::optional<AlignItems> align =
                    axis == Axis::horizontal ? cs.justify_self.or_else([&] { return s.justify_items; })
                                             : cs.align_self.or_else([&] { return s.align_items; });
                const float free = area.size.get(axis) - outer;
                float offset = 0;
                switch (align.value_or(AlignItems::start)) {
                    case AlignItems::end:
                    case AlignItems::flex_end:
                        offset = free;
                        break;
                    case AlignItems::center:
                        offset = free / 2;
                        break;
                    default:
                        break;
                }
                return area.origin.get(axis) + offset;
            },
            &containing_block);
    }
};

}  // namespace

LayoutOutput Engine::grid(NodeId id, const LayoutInput& in) {
    const BoxSizes b = resolve_own_box(style(id), in);
    OptionalSize known = own_size(style(id), in, b);
    if (in.run_mode == RunMode::compute_size && known.width && known.height) {
        LayoutOutput sized;
        sized.size = {*known.width, *known.height};
        return sized;
    }

    GridRun run(*this, id, in, b, known);
    run.collect_items();
    run.place_items_and_tracks();
    run.size_columns_and_rows();
    run.size_container();
    if (in.run_mode != RunMode::compute_size) run.resolve_percentage_tracks();

    LayoutOutput out;
    out.size = run.size;
    if (in.run_mode == RunMode::compute_size) return out;
    run.position_tracks();
    run.align_items(out);
    if (in.run_mode == RunMode::perform_layout) {
        run.align_baselines();
        run.layout_absolute_children();
    }
    return out;
}

}  // namespace vossmer::layout
