/*
 * Tests the per-cell colour functions and the texture details. cell_color blends the five layer
 * colours by each positive layer's share, and heatmap_color ramps from the background to one
 * layer's colour. detail_hash gives a fixed fraction in [0, 1) per cell and salt. add_texture
 * appends small detail quads whose count follows layer thresholds and whose placement comes from
 * that hash. cell_colors is checked bit for bit against cell_color, and out-of-range indices must
 * abort.
 */
#include <florvane-render-plan/color.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace florvane {
namespace {

struct Layers {
    float materia = 0;
    float psique = 0;
    float poder = 0;
    float oro = 0;
    float degradacion = 0;
};

World one_cell(const Layers& l) {
    World w(1, 1);
    w.grid.materia[0] = l.materia;
    w.grid.psique[0] = l.psique;
    w.grid.poder[0] = l.poder;
    w.grid.oro[0] = l.oro;
    w.grid.degradacion[0] = l.degradacion;
    return w;
}

void expect_rgba(const Rgba& got, const Rgba& want) {
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << "channel " << i;
}

// Linear blend from a to b with opaque alpha, the heatmap ramp at t in [0, 1].
Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]), 1.0f};
}

TEST(CellColor, MixesLayerColoursByTheirShare) {
    Palette pal;
    // A background alpha of 0.5 shows that an empty cell returns the background whole, while every
    // mixed colour is opaque.
    pal.background = {0.1f, 0.2f, 0.3f, 0.5f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto half = [](const Rgba& a, const Rgba& b) {
        return Rgba{0.5f * a[0] + 0.5f * b[0], 0.5f * a[1] + 0.5f * b[1], 0.5f * a[2] + 0.5f * b[2], 1.0f};
    };
    // Only positive layers count toward the shares: materia 4, oro 4 and poder −9 give 4/8 each,
    // and NaN or 1e-8 counts as empty.
    const struct {
        const char* name;
        Layers layers;
        Rgba want;
    } cases[] = {
        {"all empty keeps the background alpha", {}, pal.background},
        {"negative layers count as empty", {-3, -1, -2, -5, -0.5f}, pal.background},
        {"a value below epsilon is empty", {1e-8f}, pal.background},
        {"only oro", {0, 0, 0, 5, 0}, {pal.oro[0], pal.oro[1], pal.oro[2], 1.0f}},
        {"only degradacion",
         {0, 0, 0, 0, 0.25f},
         {pal.degradacion[0], pal.degradacion[1], pal.degradacion[2], 1}},
        {"equal materia and psique", {2, 2, 0, 0, 0}, half(pal.materia, pal.psique)},
        {"a negative layer does not pull", {4, 0, -9, 4, 0}, half(pal.materia, pal.oro)},
        {"a NaN layer counts as empty", {nan, 0, 3, 0, 0}, {pal.poder[0], pal.poder[1], pal.poder[2], 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_rgba(cell_color(one_cell(c.layers), 0, pal), c.want);
    }
}

TEST(HeatmapColor, RampsFromBackgroundToTheLayerColour) {
    const Palette pal;
    const struct {
        RenderLayer layer;
        // full is the layer value at which the ramp reaches the layer colour: oro 12.5 of 25 lands
        // midway, and fractions below 0 or above 1 clamp to the ends.
        float full;
        Rgba top;
    } layers[] = {
        {RenderLayer::Materia, 60, pal.materia},
        {RenderLayer::Psique, 20, pal.psique},
        {RenderLayer::Poder, 15, pal.poder},
        {RenderLayer::Oro, 25, pal.oro},
        {RenderLayer::Degradacion, 5, pal.degradacion},
    };
    for (const auto& l : layers) {
        for (const float fraction : {-0.5f, 0.0f, 0.5f, 1.0f, 3.0f}) {
            SCOPED_TRACE("layer " + std::to_string(static_cast<int>(l.layer)) + " at " +
                         std::to_string(fraction));
            Layers values;
            const float v = fraction * l.full;
            // The value goes into the chosen layer only; the others hold noise.
            values = {7, 7, 7, 7, 7};
            switch (l.layer) {
                case RenderLayer::Materia:
                    values.materia = v;
                    break;
                case RenderLayer::Psique:
                    values.psique = v;
                    break;
                case RenderLayer::Poder:
                    values.poder = v;
                    break;
                case RenderLayer::Oro:
                    values.oro = v;
                    break;
                case RenderLayer::Degradacion:
                    values.degradacion = v;
                    break;
            }
            const float t = std::clamp(fraction, 0.0f, 1.0f);
            expect_rgba(heatmap_color(one_cell(values), 0, pal, l.layer), mix(pal.background, l.top, t));
        }
    }
}

TEST(HeatmapColor, BackgroundAlphaBecomesOpaque) {
    Palette pal;
    pal.background[3] = 0.25f;
    // Unlike cell_color on an empty cell, the heatmap's low end is opaque even when the background
    // is not.
    EXPECT_EQ(heatmap_color(one_cell({}), 0, pal, RenderLayer::Oro)[3], 1.0f);
}

TEST(DetailHash, IsAFixedFractionPerCellAndSalt) {
    // The top 24 bits of the mixed hash for a few cells, computed independently:
    // the same details land at the same spots in every build.
    const struct {
        std::uint32_t x, y, salt, top_bits;
    } pinned[] = {
        {0, 0, 11, 798828},
        {5, 9, 41, 6952026},
        {239, 0, 97, 5471052},
        {17, 3, 58, 344840},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 9902003},
    };
    for (const auto& p : pinned) {
        SCOPED_TRACE(p.top_bits);
        // A 24-bit integer over 2^24 is exact in float and at most 1 − 2^-24, so the result stays
        // below 1.
        EXPECT_EQ(detail_hash(p.x, p.y, p.salt), static_cast<float>(p.top_bits) / 16777216.0f);
    }

    std::set<float> seen;
    for (std::uint32_t x = 0; x < 40; ++x) {
        for (std::uint32_t y = 0; y < 40; ++y) {
            const float h = detail_hash(x, y, 11);
            ASSERT_GE(h, 0.0f);
            ASSERT_LT(h, 1.0f);
            ASSERT_EQ(h, detail_hash(x, y, 11));
            seen.insert(h);
        }
    }
    // 1600 cells must give more than 1500 distinct values.
    EXPECT_GT(seen.size(), 1500u);  // well spread, not a handful of values
    // Swapped coordinates and neighbouring salts must give different values.
    EXPECT_NE(detail_hash(3, 17, 41), detail_hash(17, 3, 41));
    EXPECT_NE(detail_hash(3, 17, 41), detail_hash(3, 17, 42));
    EXPECT_LT(detail_hash(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 1.0f);
}

struct Expected {
    std::uint32_t salt_x;
    std::uint32_t salt_y;
    float size;
};

// Each detail kind has its own salts for the x and y offsets and a size as a fraction of the face
// size.
constexpr Expected kTuft0{11, 12, 0.18f}, kTuft1{18, 19, 0.18f}, kTuft2{25, 26, 0.18f},
    kNugget{41, 42, 0.16f}, kRock{57, 58, 0.22f}, kRock2{71, 72, 0.16f}, kGlint{83, 84, 0.22f},
    kMark{97, 98, 0.14f};

// Thresholds are strict: materia exactly 8 or oro exactly 4 add nothing, while 8.5 and 4.5 do.
// Materia 20 still gives one tuft and 20.5 gives two, and degradacion 1 gives one rock and 3 gives
// two. Details come in the order tufts, nugget, rocks, glint, mark.
TEST(AddTexture, DetailsFollowTheirThresholds) {
    const struct {
        const char* name;
        Layers layers;
        std::vector<Expected> details;
    } cases[] = {
        {"empty", {}, {}},
        {"materia at the threshold", {8, 0, 0, 0, 0}, {}},
        {"one tuft", {8.5f, 0, 0, 0, 0}, {kTuft0}},
        {"one tuft up to 20", {20, 0, 0, 0, 0}, {kTuft0}},
        {"two tufts", {20.5f, 0, 0, 0, 0}, {kTuft0, kTuft1}},
        {"three tufts", {50.5f, 0, 0, 0, 0}, {kTuft0, kTuft1, kTuft2}},
        {"oro at the threshold", {0, 0, 0, 4, 0}, {}},
        {"nugget", {0, 0, 0, 4.5f, 0}, {kNugget}},
        {"one rock", {0, 0, 0, 0, 1}, {kRock}},
        {"two rocks", {0, 0, 0, 0, 3}, {kRock, kRock2}},
        {"glint", {0, 8.5f, 0, 0, 0}, {kGlint}},
        {"mark", {0, 0, 6.5f, 0, 0}, {kMark}},
        {"everything, in order",
         {60, 9, 7, 5, 3},
         {kTuft0, kTuft1, kTuft2, kNugget, kRock, kRock2, kGlint, kMark}},
    };
    const Palette pal;
    // FaceSpot fields are centre x, centre y, size and depth.
    const FaceSpot face{10.0f, -4.0f, 2.5f, 7.0f};
    const std::uint32_t x = 5, y = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Quad> quads{Quad{}};  // appends, keeps what was there
        add_texture(quads, one_cell(c.layers), 0, x, y, face, pal);
        ASSERT_EQ(quads.size(), c.details.size() + 1);
        for (std::size_t i = 0; i < c.details.size(); ++i) {
            const Quad& q = quads[i + 1];
            const Expected& e = c.details[i];
            const float t = e.size * face.size;
            EXPECT_FLOAT_EQ(q.w, t);
            EXPECT_FLOAT_EQ(q.h, t);
            // The hash maps to [−1, 1) and scales by 0.7 of the face size, so a detail's centre
            // stays within 1.75 of the face centre on each axis; the box is centred on it.
            EXPECT_FLOAT_EQ(q.x, face.cx + (2 * detail_hash(x, y, e.salt_x) - 1) * 0.7f * face.size - t / 2);
            EXPECT_FLOAT_EQ(q.y, face.cy + (2 * detail_hash(x, y, e.salt_y) - 1) * 0.7f * face.size - t / 2);
            // Details draw at the face depth 7 plus 0.05, just after the face.
            EXPECT_FLOAT_EQ(q.depth, 7.05f);
        }
    }
}

TEST(AddTexture, ColoursOfEachDetail) {
    Palette pal;
    // Distinct palette alphas show that scaled details keep their layer colour's alpha, while the
    // nugget's fixed colour ignores oro and the glint sets its own alpha.
    pal.materia[3] = 0.9f;
    pal.degradacion[3] = 0.8f;
    pal.poder[3] = 0.7f;
    pal.oro = {0.9f, 0.5f, 0.5f, 0.3f};
    std::vector<Quad> quads;
    add_texture(quads, one_cell({60, 9, 7, 5, 3}), 0, 1, 2, {0, 0, 1, 0}, pal);
    ASSERT_EQ(quads.size(), 8u);
    const auto times = [](const Rgba& c, float k) { return Rgba{c[0] * k, c[1] * k, c[2] * k, c[3]}; };
    const Rgba want[] = {
        times(pal.materia, 0.45f),
        times(pal.materia, 0.45f),
        times(pal.materia, 0.45f),
        {1.0f, 0.7f, 0.2f, 1.0f},
        times(pal.degradacion, 0.55f),
        times(pal.degradacion, 0.55f),
        {pal.psique[0], pal.psique[1], pal.psique[2], 0.55f},
        times(pal.poder, 0.85f),
    };
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expect_rgba(quads[i].rgba, want[i]);
    }
}

// The run's colours are cell_color's bit for bit: on ordinary mixes, empty and
// nearly empty cells, negative, infinite and NaN layers, in runs of every
// length around the vector width and from every offset.
TEST(CellColors, AreCellColorBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f, -0.0f, 1e-8f, 1.1920929e-7f, 3.0f, -2.0f, nan, inf, -inf, 1e30f, 0.37f};
    World w(101, 1);
    std::uint32_t state = 12345;
    // A fixed linear congruential sequence gives the same layers on every run, and about one value
    // in four comes from the specials.
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    std::vector<float>* layers[] = {&w.grid.materia, &w.grid.psique, &w.grid.poder, &w.grid.oro,
                                    &w.grid.degradacion};
    for (std::uint64_t i = 0; i < 101; ++i)
        for (std::vector<float>* layer : layers)
            (*layer)[i] = next() % 4 == 0 ? specials[next() % std::size(specials)]
                                          : static_cast<float>(next() % 10000) / 97.0f;
    Palette odd;
    // Palette channels that are NaN, infinite or out of range must pass through identically too.
    odd.background = {0.1f, nan, 2.0f, 0.5f};
    odd.psique = {-0.3f, 1.5f, inf, 1.0f};
    for (const Palette& pal : {Palette{}, odd})
        for (std::uint64_t first : {0u, 1u, 7u, 30u})
            for (std::uint64_t n : {0u, 1u, 7u, 8u, 9u, 17u, 64u, 71u}) {
                std::vector<Rgba> run(n);
                cell_colors(w, first, run, pal);
                for (std::uint64_t i = 0; i < n; ++i) {
                    const Rgba want = cell_color(w, first + i, pal);
                    // memcmp compares bits, so NaN results and signed zeros must match exactly,
                    // which == could not check.
                    ASSERT_EQ(std::memcmp(run[i].data(), want.data(), sizeof want), 0)
                        << "cell " << first + i << " of a run of " << n << " from " << first;
                }
            }
}

TEST(CellColorDeathTest, IndexOutsideTheLayersStops) {
    const World w = one_cell({});
    // Cell 1 of a one-cell world is out of range, and the abort message names the materia layer.
    EXPECT_DEATH(cell_color(w, 1, Palette{}), "materia");
    std::vector<Rgba> run(2);
    EXPECT_DEATH(cell_colors(w, 0, run, Palette{}), "materia");
    std::vector<Quad> quads;
    World short_oro = w;
    short_oro.grid.oro.clear();
    // With oro emptied, add_texture aborts naming that layer.
    EXPECT_DEATH(add_texture(quads, short_oro, 0, 0, 0, {}, Palette{}), "oro");
}

}  // namespace
}  // namespace florvane
