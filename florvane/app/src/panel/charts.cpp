/*
 * Draws small line charts and shaded mean±spread bands into a raster scene, and wraps them in
 * layout views. Plot maps a sample's index to x across an inset rectangle and its value to y on a
 * min/span scale. paint_sparkline and paint_band use for_each_run to split a series into runs of
 * usable samples. They build each run into one path held in a PathShape, then stroke or fill it.
 * sparkline_row and n_sparkline_view move their series into a paint closure, so the chart is drawn
 * against whatever rect the view gets at paint time. series_max helps callers choose the top of a
 * scale.
 */
#include <florvane-app/charts.hpp>

#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace florvane {

namespace raster = vossmer::raster;
using vossmer::compositor::Rect;
using vossmer::layout::Dimension;

namespace {

// Lower bound on the scale's span, so y never divides by zero; with min equal to max the span
// becomes 0.000001.
constexpr float kMinSpan = 0.000001f;
constexpr double kLineWidth = 1.5;
constexpr double kReferenceWidth = 1.0;
constexpr double kMeanWidth = 1.0;
constexpr double kEndRadius = 2.2;
constexpr float kBandAlpha = 0.2f;
constexpr float kMeanAlpha = 0.55f;

// The inner plot area of a chart and the value scale over it.
struct Plot {
    // x0 and y0 are the top-left corner of the inset area, and w and h are its size, each at least
    // 1. min is the scale's bottom, and span is at least kMinSpan.
    float x0, y0, w, h, min, span;
    bool flat;  // max not above min: a value is at the top or the bottom

    // Insets the rect by 2 on every side: a 100×20 rect at (10, 5) gives x0 12, y0 7, w 96 and h
    // 16. flat is computed as !(max > min), so it is also set when either bound is NaN.
    static Plot of(const Rect& rect, float min, float max) {
        return {rect.x + 2.0f,
                rect.y + 2.0f,
                std::max(rect.w - 4.0f, 1.0f),
                std::max(rect.h - 4.0f, 1.0f),
                min,
                std::max(max - min, kMinSpan),
                !(max > min)};
    }

    // Spaces samples evenly from x0 to x0 + w: with n 5, index 2 lands at x0 + 0.5·w. With zero or
    // one sample the point sits on the left edge.
    double x(std::size_t i, std::size_t n) const {
        if (n < 2) return x0;
        return x0 + static_cast<float>(i) / static_cast<float>(n - 1) * w;
    }
    // The height of a value that is a number. On a flat scale every value at
    // or above min sits on the top edge (min itself too), the rest on the
    // bottom; a scale that is not a number puts values on the bottom edge.
    double y(float value) const {
        float t = 0.0f;
        if (flat) {
            t = value >= min ? 1.0f : 0.0f;
        } else {
            t = (value - min) / span;
            t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
        }
        // Screen y grows downward, so t is flipped: t 1 gives y0 and t 0 gives y0 + h. With h 16
        // and t 0.25, y is y0 + 12.
        return y0 + (1.0f - t) * h;
    }
    raster::Point at(std::size_t i, std::size_t n, float value) const { return {x(i, n), y(value)}; }
};

// Every chart stroke goes through this helper: a default Stroke with only its width set, an
// identity transform and no brush transform.
void stroke(raster::Scene& scene, double width, raster::Color colour, const raster::Shape& shape) {
    raster::Stroke style;  // round joins and caps
    style.width = width;
    scene.stroke(style, raster::Affine::identity(), colour, std::nullopt, shape);
}

// A path built in place in the shape the scene takes, so that drawing it
// copies nothing.
struct PathShape {
    // The variant holds the BezPath alternative from construction, so std::get in path() always
    // finds it, and the scene is handed this same shape object.
    raster::Shape shape{std::in_place_type<raster::BezPath>};
    raster::BezPath& path() { return std::get<raster::BezPath>(shape); }
};

// The half-open runs [begin, end) of indices below n where `keep` holds.
template <class Keep, class Each>
void for_each_run(std::size_t n, Keep&& keep, Each&& each) {
    // Alternates between skipping indices where keep fails and extending a run where it holds. For
    // n 6 with keep true, true, false, true, false, false, the runs are [0,2) and [3,4). The index
    // that ends a run is tested again by the next skip loop, so keep must give the same answer
    // when called twice on one index.
    std::size_t i = 0;
    while (i < n) {
        while (i < n && !keep(i))
            ++i;
        const std::size_t begin = i;
        while (i < n && keep(i))
            ++i;
        // A trailing stretch where keep never holds yields an empty run, which is not reported.
        if (i > begin) each(begin, i);
    }
}

}  // namespace

float series_max(std::span<const float> series, float floor) {
    float out = floor;
    for (const float v : series)
        if (!std::isnan(v) && v > out) out = v;
    return out;
}

void paint_sparkline(raster::Scene& scene, const Rect& rect, std::span<const float> series, float min,
                     float max, raster::Color colour, Reference reference, float reference_value) {
    const Plot plot = Plot::of(rect, min, max);
    // The reference line is drawn only when its value lies within [min, max], and it is drawn
    // first so the series paints over it. It appears even when the series is too short to draw.
    if (reference == Reference::yes && min <= reference_value && reference_value <= max) {
        PathShape line;
        const double y = plot.y(reference_value);
        line.path().move_to({plot.x0, y});
        line.path().line_to({static_cast<double>(plot.x0) + plot.w, y});
        stroke(scene, kReferenceWidth, kReferenceLineColour, line.shape);
    }
    const std::size_t n = series.size();
    // With fewer than two samples there is neither a line nor an end dot.
    if (n < 2) return;

    PathShape shape;
    raster::BezPath& path = shape.path();
    // Index of the last non-NaN sample of the final run, which is where the end dot goes.
    std::optional<std::size_t> last;
    for_each_run(
        n, [&](std::size_t i) { return !std::isnan(series[i]); },
        [&](std::size_t begin, std::size_t end) {
            // Set before the length check, so a lone sample at the end still gets the dot even
            // though it adds no segment.
            last = end - 1;
            if (end - begin < 2) return;
            // Each run opens its own subpath, so a NaN gap shows as a break instead of a segment
            // bridging the gap.
            path.move_to(plot.at(begin, n, series[begin]));
            for (std::size_t i = begin + 1; i < end; ++i)
                path.line_to(plot.at(i, n, series[i]));
        });
    // The path stays empty when every run had fewer than two samples.
    if (!path.empty()) stroke(scene, kLineWidth, colour, shape.shape);
    if (last) {
        scene.fill(raster::FillRule::non_zero, raster::Affine::identity(), colour, std::nullopt,
                   raster::Circle{plot.at(*last, n, series[*last]), kEndRadius});
    }
}

void paint_band(raster::Scene& scene, const Rect& rect, std::span<const float> mean,
                std::span<const float> sd, float min, float max, raster::Color colour) {
    // Extra samples in the longer span are ignored, and x positions are spaced over this n.
    const std::size_t n = std::min(mean.size(), sd.size());
    if (n < 2) return;
    const Plot plot = Plot::of(rect, min, max);

    PathShape area_shape;
    PathShape line_shape;
    raster::BezPath& area = area_shape.path();
    raster::BezPath& line = line_shape.path();
    for_each_run(
        n, [&](std::size_t i) { return std::isfinite(mean[i]) && std::isfinite(sd[i]); },
        [&](std::size_t begin, std::size_t end) {
            if (end - begin < 2) return;
            // The outline runs along mean+sd from left to right, then back along mean−sd from
            // right to left, then closes. For run [2,5) it visits 2, 3, 4 on top and 4, 3, 2
            // below.
            area.move_to(plot.at(begin, n, mean[begin] + sd[begin]));
            for (std::size_t i = begin + 1; i < end; ++i)
                area.line_to(plot.at(i, n, mean[i] + sd[i]));
            // Counts down from end−1 to begin inclusive; testing before decrementing keeps the
            // unsigned index from wrapping when begin is 0.
            for (std::size_t i = end; i-- > begin;)
                area.line_to(plot.at(i, n, mean[i] - sd[i]));
            area.close_path();
            line.move_to(plot.at(begin, n, mean[begin]));
            for (std::size_t i = begin + 1; i < end; ++i)
                line.line_to(plot.at(i, n, mean[i]));
        });
    // The area and the mean line are built from the same runs, so an empty area means there is
    // nothing to draw.
    if (area.empty()) return;
    // The band is filled at alpha 0.2, then the mean line is stroked over it at 0.55. Plot.y
    // clamps values, so any part of the band beyond the scale flattens against the edge.
    scene.fill(raster::FillRule::non_zero, raster::Affine::identity(), colour.with_alpha(kBandAlpha),
               std::nullopt, area_shape.shape);
    stroke(scene, kMeanWidth, colour.with_alpha(kMeanAlpha), line_shape.shape);
}

// Lays out a 22-high row: a fixed 52-wide label, a chart that takes the remaining width, and a
// fixed 48-wide value, with 6 between them and all centred vertically.
vossmer::compositor::View<Msg> sparkline_row(std::string_view label, std::vector<float> series, float min,
                                             float max, Reference reference, raster::Color colour,
                                             std::string_view value, const vossmer::theme::Theme& theme,
                                             std::optional<ChartBand> band) {
    using View = vossmer::compositor::View<Msg>;
    View name;
    name.attrs.style.size = {Dimension::length(52.0f), Dimension::percent(1.0f)};
    // With shrink 0, a narrow row squeezes the chart rather than the label.
    name.attrs.style.flex_shrink = 0.0f;
    name = std::move(name).text_aligned(std::string(label), 11.0f, vossmer::to_raster(theme.text_secondary),
                                        vossmer::text::TextAlignment::Start);

    View chart;
    chart.attrs.style.flex_grow = 1.0f;
    // A zero basis with grow 1 gives the chart exactly the space left over: in a 300-wide row that
    // is 300 − 52 − 48 − 2·6 = 188.
    chart.attrs.style.flex_basis = Dimension::length(0.0f);
    chart.attrs.style.size.height = Dimension::length(20.0f);
    chart = std::move(chart).paint_with(
        [series = std::move(series), band = std::move(band), min, max, reference, colour](
            raster::Scene& scene, vossmer::text::Typesetter&, const Rect& rect) {
            if (band) paint_band(scene, rect, band->mean, band->sd, min, max, colour);
            // The band is painted under the line, and the reference line is at 0. On a −1 to 1
            // scale that puts it halfway up.
            paint_sparkline(scene, rect, series, min, max, colour, reference, 0.0f);
        });

    View shown;
    shown.attrs.style.size = {Dimension::length(48.0f), Dimension::percent(1.0f)};
    shown.attrs.style.flex_shrink = 0.0f;
    shown = std::move(shown).text_aligned(std::string(value), 11.0f, vossmer::to_raster(theme.text),
                                          vossmer::text::TextAlignment::End);

    std::vector<View> children;
    children.push_back(std::move(name));
    children.push_back(std::move(chart));
    children.push_back(std::move(shown));
    View row;
    row.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(22.0f)};
    row.attrs.style.gap.width = Dimension::length(6.0f);
    row.attrs.style.align_items = vossmer::layout::AlignItems::center;
    return std::move(row).children(std::move(children));
}

// Draws a full-width, 46-high chart on the input colour with rounded corners. The scale runs from
// 0 to max, and the reference line sits at target, which shows only when 0 ≤ target ≤ max.
vossmer::compositor::View<Msg> n_sparkline_view(std::vector<float> series, float max, Reference reference,
                                                float target, const vossmer::theme::Theme& theme) {
    vossmer::compositor::View<Msg> chart;
    chart.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(46.0f)};
    chart.attrs.background = vossmer::to_raster(theme.input);
    chart.attrs.radius = 4.0;
    const raster::Color colour = vossmer::to_raster(theme.accent_alt);
    return std::move(chart).paint_with(
        [series = std::move(series), max, reference, target, colour](
            raster::Scene& scene, vossmer::text::Typesetter&, const Rect& rect) {
            paint_sparkline(scene, rect, series, 0.0f, max, colour, reference, target);
        });
}

}  // namespace florvane
