#pragma once
// The phase diagram's painters: the heat map of a sweep's matrix (its mean or
// its spread), the signed map of its difference to a baseline, and the fill of
// the sweep's progress bar. Each draws into the vector scene of one node,
// inside the node's rectangle, one filled shape per cell; none keeps state.

#include <florvane-app/phase_lab.hpp>
#include <florvane-sim/phase_matrix.hpp>
#include <vossmer-compositor/handlers.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-raster/paint.hpp>

#include <functional>
#include <optional>

namespace vossmer::raster {
class Scene;
}

namespace florvane {

// A node's painter, as `View::paint_with` takes it.
using PhasePainter = std::function<vossmer::compositor::PainterFn>;

// Which colour ramp a heat map uses: the cells' normalised means or their
// normalised spreads.
enum class PhaseRamp : bool { mean, spread };

// The ramps, for m in [0, 1] (clamped; NaN is taken as 0), quantised to 8 bits
// per channel, alpha 1.
vossmer::raster::Color phase_ramp_colour(PhaseRamp ramp, float m);
// Red towards +1, blue towards −1, (0.35, 0.35, 0.40) at 0 and for NaN;
// quantised as the ramps.
vossmer::raster::Color phase_diff_colour(float d);
// Each channel clamped to [0, 1] (NaN to 0), to the nearest of 256 steps;
// alpha 1.
vossmer::raster::Color quantised_colour(float r, float g, float b);

// The heat map: nothing unless the matrix has at least 2 columns and 2 rows.
// Cells share the rectangle less a 3 px margin, each widened by 0.6 px to
// hide seams; column 0 on the left, row 0 at the bottom.
void paint_phase_heatmap(vossmer::raster::Scene& scene, const vossmer::compositor::Rect& rect,
                         const PhaseMatrix& matrix, PhaseRamp ramp);
// The difference on the heat map's cells over its own steps (nothing under
// 2 × 2).
void paint_phase_diff(vossmer::raster::Scene& scene, const vossmer::compositor::Rect& rect,
                      const PhaseDiff& diff);
// The bar's fill from the left: width × fraction (at least 0), drawn only
// above half a pixel, with corners of min(min(fill, height) / 2, 4).
void paint_progress_fill(vossmer::raster::Scene& scene, const vossmer::compositor::Rect& rect,
                         vossmer::raster::Color colour, float fraction);

// The diagram's painter, owning its copies: the difference when one is given,
// else the heat map on the spread ramp for `Sigma` and the mean ramp for the
// rest.
PhasePainter phase_section_painter(PhaseMatrix matrix, std::optional<PhaseDiff> diff, PhaseView view);
// The progress bar's painter.
PhasePainter progress_fill_painter(vossmer::raster::Color colour, float fraction);

}  // namespace florvane
