#pragma once
// The rounded box of a node, shared by backgrounds, borders, image clips and
// press ripples.

#include <array>
#include <optional>

#include <vossmer-raster/geometry.hpp>

namespace vossmer::compositor::geometria {

// The box (x0, y0)-(x1, y1) shrunk by `inset` on every side and normalised
// (smaller coordinates first; a NaN comparison keeps the first operand).
// Each corner gets its radius (from `corner_radii` when present, top-left,
// top-right, bottom-right, bottom-left, else `radius`) less the inset, at
// least 0 and at most half the shorter side of the box.
raster::RoundedRect node_rrect(double x0, double y0, double x1, double y1, double radius,
                               const std::optional<std::array<double, 4>>& corner_radii, double inset);

}  // namespace vossmer::compositor::geometria
