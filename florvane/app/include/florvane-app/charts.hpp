#pragma once
// The panel's small charts: a labelled sparkline row with an optional ±σ band,
// the painters behind it, the population chart and the axis maxima. Painters
// draw into the scene of one view node, within its laid-out rectangle; they
// keep copies of what they draw.
//
// Plot geometry, shared by every painter here: inner left x0 = x + 2, top
// y0 = y + 2, width w' = max(w − 4, 1), height h' = max(h − 4, 1); a value v
// sits at y0 + (1 − clamp((v − min) / max(max − min, 0.000001), 0, 1)) · h',
// so values outside [min, max] stick to the edges (when max is not above
// min, a value at or above min sits on the top edge), and sample i of n at
// x0 + i / (n − 1) · w'. A sample that is not a number draws nothing: a
// polyline ends before it and the next number starts another.

#include <florvane-app/msg.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-theme/theme.hpp>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vossmer::raster {
class Scene;
}

namespace florvane {

// Whether a chart draws its reference line (at its reference value, when that
// lies within [min, max]).
enum class Reference : bool { no, yes };

// The ensemble's band under a series: means and spreads, oldest first; drawn
// over the shorter of the two.
struct ChartBand {
    std::vector<float> mean;
    std::vector<float> sd;
};

inline constexpr vossmer::raster::Color kReferenceLineColour =
    vossmer::raster::Color::rgba8(130, 130, 140, 90);

// A row 100 % wide and 22 high, gap 6, children centred across: the label (52
// wide, size 11, `text_secondary`), the chart taking the rest (20 high; the
// band when given, then the series with the reference line at 0.0 when asked
// for) and the value (48 wide, size 11, `text`, right-aligned).
vossmer::compositor::View<Msg> sparkline_row(std::string_view label, std::vector<float> series, float min,
                                             float max, Reference reference, vossmer::raster::Color colour,
                                             std::string_view value, const vossmer::theme::Theme& theme,
                                             std::optional<ChartBand> band = std::nullopt);

// The series as a polyline (width 1.5) with a disc of radius 2.2 on its last
// number, when it holds more than one value; before it the reference line
// (width 1.0, `kReferenceLineColour`) when asked for and within [min, max].
void paint_sparkline(vossmer::raster::Scene& scene, const vossmer::compositor::Rect& rect,
                     std::span<const float> series, float min, float max, vossmer::raster::Color colour,
                     Reference reference, float reference_value);

// Over the shorter length n of the two series, nothing when n < 2: the area
// between mean + σ and mean − σ filled at alpha 0.2, then the mean as a line of
// width 1.0 at alpha 0.55; both over each run of samples whose mean and σ are
// numbers (and finite), runs of one sample left out.
void paint_band(vossmer::raster::Scene& scene, const vossmer::compositor::Rect& rect,
                std::span<const float> mean, std::span<const float> sd, float min, float max,
                vossmer::raster::Color colour);

// The population chart: 100 % wide and 46 high on `input` with radius 4,
// painting the series over [0, max] in `accent_alt`, with the reference line
// at `target` when asked for.
vossmer::compositor::View<Msg> n_sparkline_view(std::vector<float> series, float max, Reference reference,
                                                float target, const vossmer::theme::Theme& theme);

// The largest of `floor` and the values that are numbers.
float series_max(std::span<const float> series, float floor);

}  // namespace florvane
