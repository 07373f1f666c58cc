/*
 * Reads back what painters recorded in a raster scene's encoding, so tests can check fills without
 * rendering. read_fills first walks the path tags to build one bounding box per path. It then
 * walks the draw tags in step with the draw data and the ramp patches, pairing the n-th draw with
 * the n-th path's box. It handles only solid colours and linear gradients. read_transforms returns
 * the recorded transforms.
 */
#include "scene_reader.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <variant>

#include <gtest/gtest.h>

namespace vossmer::controls::testing {
namespace {

// Path and draw data store floats as their 32-bit patterns.
float as_float(std::uint32_t word) {
    return std::bit_cast<float>(word);
}

// Point counts of the path tags that carry points.
int points_of(raster::PathTag tag) {
    switch (tag) {
        case raster::PathTag::move_to:
        case raster::PathTag::line_to:
            return 1;
        case raster::PathTag::quad_to:
            return 2;
        case raster::PathTag::cubic_to:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

std::vector<RecordedFill> read_fills(const raster::Scene& scene) {
    const raster::Encoding& enc = scene.encoding();
    std::vector<raster::Rect> boxes;
    constexpr double big = std::numeric_limits<double>::infinity();
    // The box starts inverted, at +inf and −inf, so the first point sets it.
    raster::Rect box{big, big, -big, -big};
    std::size_t at = 0;
    for (std::uint8_t raw : enc.path_tags) {
        const auto tag = static_cast<raster::PathTag>(raw);
        // Each path_end closes one path's box and starts a fresh one.
        if (tag == raster::PathTag::path_end) {
            boxes.push_back(box);
            box = {big, big, -big, -big};
            continue;
        }
        // Each point takes two words, x then y, and at advances through path_data in step with the
        // tags.
        for (int i = 0; i < points_of(tag); ++i, at += 2) {
            const double x = as_float(enc.path_data[at]), y = as_float(enc.path_data[at + 1]);
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        }
    }

    std::vector<RecordedFill> fills;
    std::size_t data = 0, path = 0, ramp = 0;
    std::vector<const raster::RampPatch*> ramps;
    // Gradient stops live in ramp patches, kept in draw order. Other patch kinds are skipped.
    for (const raster::Patch& patch : enc.resources.patches)
        if (const auto* r = std::get_if<raster::RampPatch>(&patch)) ramps.push_back(r);
    for (std::uint32_t word : enc.draw_tags) {
        const auto tag = static_cast<raster::DrawTag>(word);
        RecordedFill fill;
        fill.tag = tag;
        if (tag == raster::DrawTag::color) {
            fill.color = {as_float(enc.draw_data[data]), as_float(enc.draw_data[data + 1]),
                          as_float(enc.draw_data[data + 2]), as_float(enc.draw_data[data + 3])};
            data += 4;
        } else if (tag == raster::DrawTag::linear_gradient) {
            // Words 3–6 hold the start and end points. A non-zero word 7 means six further
            // transform words follow, which are skipped.
            fill.start = {as_float(enc.draw_data[data + 3]), as_float(enc.draw_data[data + 4])};
            fill.end = {as_float(enc.draw_data[data + 5]), as_float(enc.draw_data[data + 6])};
            const bool transformed = enc.draw_data[data + 7] != 0;
            data += 8 + (transformed ? 6 : 0);
            // at() throws if there are more gradients than ramps.
            const raster::RampPatch& r = *ramps.at(ramp++);
            fill.stops.assign(enc.resources.color_stops.begin() + r.stops_start,
                              enc.resources.color_stops.begin() + r.stops_end);
        } else {
            // Stops at the first other tag, since the walk cannot tell how many data words that
            // tag uses.
            ADD_FAILURE() << "the controls' painters only fill with colours and linear gradients";
            return fills;
        }
        // Pairs each draw with a path by order. at() throws if draws outnumber paths.
        fill.bounds = boxes.at(path++);
        fills.push_back(std::move(fill));
    }
    return fills;
}

std::vector<raster::Transform> read_transforms(const raster::Scene& scene) {
    return scene.encoding().transforms;
}

}  // namespace vossmer::controls::testing
