#pragma once
// Node geometry that several passes share: the rounded box of backgrounds,
// borders, image clips and press ripples, and the shift of sticky nodes that
// painting and hit testing both apply.

#include <array>
#include <optional>

#include <vossmer-raster/geometry.hpp>

#include "vossmer-compositor/rare.hpp"
#include "vossmer-compositor/rect.hpp"

namespace vossmer::compositor::geometria {

// The box (x0, y0)-(x1, y1) shrunk by `inset` on every side and normalised
// (smaller coordinates first; a NaN comparison keeps the first operand).
// Each corner gets its radius (from `corner_radii` when present, top-left,
// top-right, bottom-right, bottom-left, else `radius`) less the inset, at
// least 0 and at most half the shorter side of the box.
raster::RoundedRect node_rrect(double x0, double y0, double x1, double y1, double radius,
                               const std::optional<std::array<double, 4>>& corner_radii, double inset);

// How far a sticky node moves, in pixels.
struct StickyShift {
    double dx = 0.0;
    double dy = 0.0;
    friend constexpr bool operator==(const StickyShift&, const StickyShift&) = default;
};

// How far a sticky node laid out at `r` moves to keep its offsets inside
// `container`, the unshifted rect of its innermost clipping ancestor (none:
// the plane from the origin to the largest float). On each axis a near offset
// (top, left) that pulls the node in wins; otherwise a far one (bottom, right)
// pushes it back by its overlap. A NaN offset, rect or container pulls and
// pushes nothing, so painting and hit testing both leave the node in place.
[[nodiscard]] StickyShift sticky_shift(const StickyOffsets& sticky, const Rect& r,
                                       const std::optional<Rect>& container);

}  // namespace vossmer::compositor::geometria
