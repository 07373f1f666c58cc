/*
 * Turns a sweep's matrix, or its difference to a baseline, into one filled rectangle per cell of a
 * grid laid over the node's rectangle, and also paints the progress bar's rounded fill. Colours
 * come from two-piece linear ramps or from a diverging red–blue map, and each channel is clamped
 * and rounded to 256 levels. Before painting a grid, the heat-map and difference painters check
 * that the rows really hold the declared cells; paint_cells then walks every cell through
 * CellGrid. The painter factories capture their inputs by value, so the functions they return hold
 * no reference to the caller's data.
 */
#include "panel/phase_plots.hpp"

#include <suite-base/saturate.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/scene.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace florvane {

namespace {

namespace raster = vossmer::raster;
using vossmer::compositor::Rect;

// Inset kept on every side of the grid; CellGrid subtracts it twice from both the width and the
// height.
constexpr float kMargin = 3.0f;
// Each cell is drawn this much larger than its pitch, so neighbouring cells overlap instead of
// leaving a seam.
constexpr float kSeamOverlap = 0.6f;
constexpr float kBarMaxRadius = 4.0f;
// paint_progress_fill draws nothing at or below this filled width.
constexpr float kBarMinFill = 0.5f;

// One half of a ramp: the colour at t = 0 and its change up to t = 1.
struct RampHalf {
    float r, g, b;
    float dr, dg, db;
};
// The lower half covers v in [0, 0.5) and the upper half covers [0.5, 1]; each half stretches its
// part to t in [0, 1].
struct Ramp {
    RampHalf lower, upper;
};
// The halves meet at the midpoint: the mean ramp's lower half ends at (0.13+0.02, 0.16+0.39,
// 0.35+0.23) = (0.15, 0.55, 0.58), which is exactly where its upper half starts. The spread ramp
// meets the same way at (0.45, 0.10, 0.50).
constexpr Ramp kMeanRamp{{0.13f, 0.16f, 0.35f, 0.02f, 0.39f, 0.23f},
                         {0.15f, 0.55f, 0.58f, 0.80f, 0.25f, -0.26f}};
constexpr Ramp kSpreadRamp{{0.06f, 0.05f, 0.10f, 0.39f, 0.05f, 0.40f},
                           {0.45f, 0.10f, 0.50f, 0.53f, 0.25f, 0.35f}};

// NaN is turned into 0 explicitly, because std::clamp would pass NaN through unchanged.
float unit(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// Rounds to the nearest of 256 levels; for example, 0.5 gives round(127.5) = 128, and 128/255 ≈
// 0.502.
float quantised_channel(float value) {
    const float steps = std::clamp(std::round(unit(value) * 255.0f), 0.0f, 255.0f);
    return static_cast<float>(suite::saturate_cast<std::uint8_t>(steps)) / 255.0f;
}

// The cells of a grid of `columns` × `rows` in `rect`, row 0 at the bottom.
struct CellGrid {
    // x0 and y0 are the top-left corner of the inset area; cw and ch are the pitch of one cell.
    float x0, y0, cw, ch;
    std::uint64_t rows;

    // A rectangle thinner than twice the margin still gets 1 px to share. For example, a width of
    // 206 with 4 columns gives a pitch of (206 − 6)/4 = 50. paint_cells only builds a grid with at
    // least 2 columns and 2 rows, so there is never a division by zero.
    CellGrid(const Rect& rect, std::uint64_t columns, std::uint64_t rows_)
        : x0(rect.x + kMargin),
          y0(rect.y + kMargin),
          cw(std::max(rect.w - 2.0f * kMargin, 1.0f) / static_cast<float>(columns)),
          ch(std::max(rect.h - 2.0f * kMargin, 1.0f) / static_cast<float>(rows_)),
          rows(rows_) {}

    raster::Rect cell(std::uint64_t c, std::uint64_t r) const {
        const float x = x0 + static_cast<float>(c) * cw;
        // Rows count up from the bottom: with 10 rows, r = 0 is placed at y0 + 9·ch.
        const float y = y0 + static_cast<float>(rows - 1 - r) * ch;
        return raster::Rect::from_xywh(x, y, cw + kSeamOverlap, ch + kSeamOverlap);
    }
};

void fill(raster::Scene& scene, raster::Color colour, const raster::Shape& shape) {
    scene.fill(raster::FillRule::non_zero, raster::Affine::identity(), colour, std::nullopt, shape);
}

// The rows hold at least the grid's cells (a matrix from elsewhere than a
// sweep is not trusted to).
bool covers(const PhaseRows& rows, std::uint64_t columns, std::uint64_t count) {
    // Only the first count rows are checked; extra rows, or rows longer than columns, are
    // accepted.
    if (rows.size() < count) return false;
    return std::ranges::all_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count),
                               [&](const std::vector<float>& row) { return row.size() >= columns; });
}

// Calls `colour_at(c, r)` for every cell of a grid of at least 2 × 2 and
// fills the cell with it.
template <class ColourAt>
void paint_cells(raster::Scene& scene, const Rect& rect, std::uint64_t columns, std::uint64_t rows,
                 ColourAt&& colour_at) {
    // Grids smaller than 2 × 2 draw nothing.
    if (columns < 2 || rows < 2) return;
    const CellGrid grid(rect, columns, rows);
    for (std::uint64_t r = 0; r < rows; ++r)
        for (std::uint64_t c = 0; c < columns; ++c)
            fill(scene, colour_at(c, r), grid.cell(c, r));
}

}  // namespace

raster::Color quantised_colour(float r, float g, float b) {
    return {quantised_channel(r), quantised_channel(g), quantised_channel(b), 1.0f};
}

raster::Color phase_ramp_colour(PhaseRamp ramp, float m) {
    // Any ramp other than spread takes the mean table.
    const Ramp& table = ramp == PhaseRamp::spread ? kSpreadRamp : kMeanRamp;
    const float v = unit(m);
    const bool upper = v >= 0.5f;
    const RampHalf& half = upper ? table.upper : table.lower;
    // Example: v = 0.75 picks the upper half with t = 0.5. The mean ramp then gives (0.15+0.40,
    // 0.55+0.125, 0.58−0.13) = (0.55, 0.675, 0.45) before quantising.
    const float t = upper ? 2.0f * (v - 0.5f) : 2.0f * v;
    return quantised_colour(half.r + half.dr * t, half.g + half.dg * t, half.b + half.db * t);
}

raster::Color phase_diff_colour(float d) {
    // Both branches start from (0.35, 0.35, 0.40) at zero. Example: d = 0.5 gives (0.625, 0.325,
    // 0.34), and d = −1 gives (0.22, 0.45, 0.85).
    const float v = std::isnan(d) ? 0.0f : std::clamp(d, -1.0f, 1.0f);
    if (v >= 0.0f) return quantised_colour(0.35f + 0.55f * v, 0.35f - 0.05f * v, 0.40f - 0.12f * v);
    const float a = std::min(-v, 1.0f);
    return quantised_colour(0.35f - 0.13f * a, 0.35f + 0.10f * a, 0.40f + 0.45f * a);
}

void paint_phase_heatmap(raster::Scene& scene, const Rect& rect, const PhaseMatrix& matrix, PhaseRamp ramp) {
    // The check runs on the rows matching the chosen ramp: the std rows for spread, the values
    // rows for mean.
    if (!covers(ramp == PhaseRamp::spread ? matrix.std : matrix.values, matrix.x_steps, matrix.y_steps))
        return;
    paint_cells(scene, rect, matrix.x_steps, matrix.y_steps, [&](std::uint64_t c, std::uint64_t r) {
        const float m = ramp == PhaseRamp::spread ? matrix.norm_std_at(c, r) : matrix.norm_at(c, r);
        return phase_ramp_colour(ramp, m);
    });
}

void paint_phase_diff(raster::Scene& scene, const Rect& rect, const PhaseDiff& diff) {
    if (!covers(diff.values, diff.x_steps, diff.y_steps)) return;
    paint_cells(scene, rect, diff.x_steps, diff.y_steps, [&](std::uint64_t c, std::uint64_t r) {
        return phase_diff_colour(diff.norm_signed_at(c, r));
    });
}

void paint_progress_fill(raster::Scene& scene, const Rect& rect, raster::Color colour, float fraction) {
    // Example: fraction 0.5 on a 200 × 8 bar gives filled = 100 and radius min(min(100, 8)/2, 4) =
    // 4. A NaN fraction survives std::max, but the negated test below rejects it, so nothing is
    // drawn.
    const float filled = std::max(rect.w * fraction, 0.0f);
    if (!(filled > kBarMinFill)) return;
    const float radius = std::min(std::min(filled, rect.h) / 2.0f, kBarMaxRadius);
    fill(scene, colour,
         raster::RoundedRect::uniform(raster::Rect::from_xywh(rect.x, rect.y, filled, rect.h), radius));
}

// A present diff wins whatever the view is; the lambda's `return` of a void call ends it before
// the heat map is painted.
PhasePainter phase_section_painter(PhaseMatrix matrix, std::optional<PhaseDiff> diff, PhaseView view) {
    return [matrix = std::move(matrix), diff = std::move(diff), view](
               raster::Scene& scene, vossmer::text::Typesetter&, const Rect& rect) {
        if (diff) return paint_phase_diff(scene, rect, *diff);
        paint_phase_heatmap(scene, rect, matrix,
                            view == PhaseView::Sigma ? PhaseRamp::spread : PhaseRamp::mean);
    };
}

PhasePainter progress_fill_painter(raster::Color colour, float fraction) {
    return [colour, fraction](raster::Scene& scene, vossmer::text::Typesetter&, const Rect& rect) {
        paint_progress_fill(scene, rect, colour, fraction);
    };
}

}  // namespace florvane
