#pragma once
// Reads back what painters recorded into a scene: one entry per filled or
// stroked path with its brush and the bounding box of its points, so tests
// check painters by what they drew rather than by pixels.

#include <optional>
#include <vector>

#include <vossmer-raster/scene.hpp>

namespace vossmer::controls::testing {

struct RecordedFill {
    raster::DrawTag tag = raster::DrawTag::color;
    // The solid colour (colour brushes).
    raster::Color color;
    // The gradient line and its stops (linear gradients).
    raster::Point start, end;
    std::vector<raster::ColorStop> stops;
    // The box around the path's points (for rounded rectangles, the rectangle).
    raster::Rect bounds;
};

std::vector<RecordedFill> read_fills(const raster::Scene& scene);

// The recorded transforms, in order.
std::vector<raster::Transform> read_transforms(const raster::Scene& scene);

}  // namespace vossmer::controls::testing
