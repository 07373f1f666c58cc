#pragma once
// What changed between two frames' scenes: every draw object gets a hash of all
// it reads and a device-space box it can touch; comparing the lists of two
// frames gives the few rectangles whose pixels may differ, so that only those
// are drawn again.

#include <cstdint>
#include <vector>

#include "cairo_raster.hpp"
#include "vossmer-raster/scene.hpp"

namespace vossmer::raster::detail {

struct DrawRecord {
    std::uint64_t hash = 0;
    // Device-space box; empty (x0 >= x1) for objects that touch no pixel themselves.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const DrawRecord&) const = default;
};

// One record per draw tag of the scene, replacing what `out` held.
void describe_draws(const Encoding& scene, std::vector<DrawRecord>& out);

// Pixel rectangles (at most `max_rects`, clamped to width × height) covering
// every place where the scenes described by `before` and `after` may differ.
std::vector<IntRect> damage_between(const std::vector<DrawRecord>& before,
                                    const std::vector<DrawRecord>& after, std::uint32_t width,
                                    std::uint32_t height, std::size_t max_rects = 8);

}  // namespace vossmer::raster::detail
