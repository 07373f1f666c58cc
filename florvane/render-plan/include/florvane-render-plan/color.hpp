#pragma once
// The colour of a grid cell, by the mix of its layers or by one layer's ramp, and
// the small squares of surface detail on its top face. The 2D plan and the 3D view
// colour cells with the same functions, so both agree.
//
// Every function reads the cell's five layers through its row-major index; an
// index outside a layer stops the process (layers tested in layer order).

#include <florvane-core/world.hpp>
#include <florvane-render-plan/config.hpp>
#include <florvane-render-plan/plan.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace florvane {

// The palette colours of the layers weighted by the cell's non-negative layer
// values, alpha 1; the background colour (its alpha too) when the cell is empty.
Rgba cell_color(const World& world, std::uint64_t idx, const Palette& palette);

// `cell_color` of the out.size() cells from index `first` on (a row of the map,
// say), bit for bit the same colours, in one pass that the compiler vectorises:
// what a caller colouring every cell uses. A run that leaves a layer is coloured
// cell by cell, so the process stops at the same cell with the same message.
void cell_colors(const World& world, std::uint64_t first, std::span<Rgba> out, const Palette& palette);

// Background blended toward the colour of `layer` by the layer's value over its
// full-scale value (60, 20, 15, 25, 5 in layer order), clamped to [0, 1]; alpha 1.
Rgba heatmap_color(const World& world, std::uint64_t idx, const Palette& palette, RenderLayer layer);

// A number in [0, 1) fixed by the cell (x, y) and a salt: the same cell always
// places its details at the same spots.
float detail_hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt);

// Where a cell's top face is drawn: its centre, size unit and depth.
struct FaceSpot {
    float cx = 0;
    float cy = 0;
    float size = 0;   // S, plan units: an eighth of the face's width plus height
    float depth = 0;  // the top face's depth; details lie just in front of it
};

// Appends zero to eight detail squares for cell (x, y) at `idx`: tufts of materia
// (up to three), an oro nugget, one or two degradacion rocks, a psique glint and a
// poder mark, in that order. Allocates nothing but the growth of `quads`.
void add_texture(std::vector<Quad>& quads, const World& world, std::uint64_t idx, std::uint32_t x,
                 std::uint32_t y, const FaceSpot& face, const Palette& palette);

}  // namespace florvane
