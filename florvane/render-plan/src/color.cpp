/*
 * Colours the map's cells and adds texture details on top of them. Each entry point reads the
 * cell's five layer values through read_cell. cell_color blends the palette colours by each
 * layer's share of the cell's total. heatmap_color ramps one layer from the background towards
 * that layer's colour. add_texture appends small square quads to a face, one per threshold the
 * cell's layers pass. The quads are placed by detail_hash, so a given cell and salt always land at
 * the same spot.
 */
#include "florvane-render-plan/color.hpp"

#include <suite-base/check.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace florvane {

namespace {

// The five layer values of one cell, read with the index checked against each
// layer in layer order.
struct CellLayers {
    float materia = 0;
    float psique = 0;
    float poder = 0;
    float oro = 0;
    float degradacion = 0;
};

// A bad index fails in the first layer checked, so materia is reported before the later layers.
CellLayers read_cell(const Grid& grid, std::uint64_t idx) {
    CellLayers c;
    c.materia = layer_at(grid.materia, idx, "materia");
    c.psique = layer_at(grid.psique, idx, "psique");
    c.poder = layer_at(grid.poder, idx, "poder");
    c.oro = layer_at(grid.oro, idx, "oro");
    c.degradacion = layer_at(grid.degradacion, idx, "degradacion");
    return c;
}

// max(v, 0) that takes a NaN layer value as empty rather than spreading it.
float non_negative(float v) {
    return v > 0.0f ? v : 0.0f;
}

// Only the RGB channels are scaled; alpha is kept, so scaling darkens a colour without fading it.
Rgba scaled(const Rgba& c, float k) {
    return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

// colour is a pointer to a Palette member, so the table below can be constexpr while the colours
// come from whichever palette is passed in.
struct HeatScale {
    float full;
    Rgba Palette::*colour;
};

// Full-scale value and colour of each layer's ramp, in layer order.
constexpr std::array<HeatScale, 5> kHeatScales{{
    {60.0f, &Palette::materia},
    {20.0f, &Palette::psique},
    {15.0f, &Palette::poder},
    {25.0f, &Palette::oro},
    {5.0f, &Palette::degradacion},
}};

float layer_value(const CellLayers& c, RenderLayer layer) {
    switch (layer) {
        case RenderLayer::Materia:
            return c.materia;
        case RenderLayer::Psique:
            return c.psique;
        case RenderLayer::Poder:
            return c.poder;
        case RenderLayer::Oro:
            return c.oro;
        case RenderLayer::Degradacion:
            return c.degradacion;
    }
    // Reached only for an enum value outside the five cases.
    suite::fatal("capa de renderizado desconocida");
}

}  // namespace

Rgba cell_color(const World& world, std::uint64_t idx, const Palette& palette) {
    const CellLayers c = read_cell(world.grid, idx);
    const std::array<float, 5> w{non_negative(c.materia), non_negative(c.psique), non_negative(c.poder),
                                 non_negative(c.oro), non_negative(c.degradacion)};
    // The weights are summed left to right, one at a time, so the float result does not depend on
    // how the compiler groups the additions.
    const float total = (((w[0] + w[1]) + w[2]) + w[3]) + w[4];
    // A cell whose non-negative layers add up to almost nothing takes the background colour whole,
    // alpha included, instead of dividing by a near-zero total.
    if (total <= 1.1920929e-7f) return palette.background;
    const std::array<const Rgba*, 5> colours{&palette.materia, &palette.psique, &palette.poder, &palette.oro,
                                             &palette.degradacion};
    Rgba out{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < w.size(); ++i) {
        // Each layer contributes its share of the total. For example, materia 30 and oro 10 give a
        // total of 40, so the colour is 0.75 of materia's RGB plus 0.25 of oro's, with alpha 1.
        const float f = w[i] / total;
        for (std::size_t ch = 0; ch < 3; ++ch)
            out[ch] += f * (*colours[i])[ch];
    }
    return out;
}

Rgba heatmap_color(const World& world, std::uint64_t idx, const Palette& palette, RenderLayer layer) {
    const CellLayers c = read_cell(world.grid, idx);
    const auto layer_index = static_cast<std::size_t>(layer);
    // The table index is checked before the lookup, so an unknown layer fails here rather than
    // reading past kHeatScales.
    suite::check(layer_index < kHeatScales.size(), "capa de renderizado desconocida");
    const HeatScale& scale = kHeatScales[layer_index];
    // t is the value as a fraction of the layer's full scale, clamped to 1. For example, poder 7.5
    // against its full scale of 15 gives t = 0.5, a colour halfway from background to
    // palette.poder; poder 30 also gives t = 1.
    const float t = std::min(1.0f, non_negative(layer_value(c, layer)) / scale.full);
    const Rgba& bg = palette.background;
    const Rgba& top = palette.*scale.colour;
    return {bg[0] + t * (top[0] - bg[0]), bg[1] + t * (top[1] - bg[1]), bg[2] + t * (top[2] - bg[2]), 1.0f};
}

// Mixes x, y and salt into 32 bits and keeps the top 24 bits over 2^24. The result lies in [0, 1),
// and equal inputs always give the same value.
float detail_hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    std::uint32_t h = x * 0x9E3779B1u + y * 0x85EBCA6Bu + salt * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

namespace {

struct Detail {
    std::uint32_t salt_x;
    std::uint32_t salt_y;
    // Both salts feed detail_hash, one for each axis offset.
    float size;  // times S
};

void push_detail(std::vector<Quad>& quads, std::uint32_t x, std::uint32_t y, const FaceSpot& face,
                 const Detail& d, const Rgba& rgba) {
    const float t = d.size * face.size;
    Quad q;
    q.rgba = rgba;
    // The centre moves up to 0.7 face sizes either way from the face centre, and subtracting t/2
    // turns that centre into the quad's corner.
    q.x = face.cx + (2.0f * detail_hash(x, y, d.salt_x) - 1.0f) * 0.7f * face.size - t / 2.0f;
    q.y = face.cy + (2.0f * detail_hash(x, y, d.salt_y) - 1.0f) * 0.7f * face.size - t / 2.0f;
    q.w = t;
    q.h = t;
    // The quad's depth sits just past the face's, so a depth sort places it after its face.
    q.depth = face.depth + 0.05f;
    quads.push_back(q);
}

}  // namespace

void add_texture(std::vector<Quad>& quads, const World& world, std::uint64_t idx, std::uint32_t x,
                 std::uint32_t y, const FaceSpot& face, const Palette& palette) {
    const CellLayers c = read_cell(world.grid, idx);
    if (c.materia > 8.0f) {
        // One tuft up to 20, two up to 50, three above. For example, materia 35 gives two tufts,
        // salted 11/12 and 18/19.
        const int tufts = c.materia <= 20.0f ? 1 : c.materia <= 50.0f ? 2 : 3;
        const Rgba colour = scaled(palette.materia, 0.45f);
        for (int k = 0; k < tufts; ++k) {
            const auto step = static_cast<std::uint32_t>(7 * k);
            push_detail(quads, x, y, face, {11 + step, 12 + step, 0.18f}, colour);
        }
    }
    if (c.oro > 4.0f) {
        const Rgba& o = palette.oro;
        push_detail(
            quads, x, y, face, {41, 42, 0.16f},
            {std::min(o[0] + 0.2f, 1.0f), std::min(o[1] + 0.2f, 1.0f), std::max(o[2] * 0.4f, 0.0f), 1.0f});
    }
    if (c.degradacion > 0.5f) {
        const Rgba rock = scaled(palette.degradacion, 0.55f);
        push_detail(quads, x, y, face, {57, 58, 0.22f}, rock);
        // Above 2 a second, smaller rock is added with its own salts.
        if (c.degradacion > 2.0f) push_detail(quads, x, y, face, {71, 72, 0.16f}, rock);
    }
    if (c.psique > 8.0f) {
        const Rgba& p = palette.psique;
        // Psique is drawn in its palette colour at alpha 0.55.
        push_detail(quads, x, y, face, {83, 84, 0.22f}, {p[0], p[1], p[2], 0.55f});
    }
    if (c.poder > 6.0f) push_detail(quads, x, y, face, {97, 98, 0.14f}, scaled(palette.poder, 0.85f));
}

}  // namespace florvane
