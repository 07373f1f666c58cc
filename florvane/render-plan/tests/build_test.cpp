/*
 * Tests how a world becomes a render plan: build_plan's painter-ordered cell faces, terraces,
 * textures, concept items, agents and trails, checked against their exact projected corners,
 * colours and depths, together with plan_bounds, build_plan_culled and cull_plan. Small hand-built
 * worlds pin single numbers. A seeded hilly world checks that the two drawing orders agree and
 * that ties keep row order. It also checks that culling to a window keeps every item overlapping
 * it and drops most of the rest.
 */
#include <florvane-render-plan/build.hpp>
#include <florvane-render-plan/color.hpp>
#include <florvane-render-plan/depth_sort.hpp>

#include <florvane-core/worldgen.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace florvane {
namespace {

const IsoProjector kProj(3.0f, 0.55f);
// Default weights give every cell height 0 whatever its layers: the flat world below has materia
// 10, yet its tops are projected at z 0.
constexpr ZWeights kFlat{};
// Height equals the materia layer alone, so materia 2 puts a cell's top at z 2.
constexpr ZWeights kMateria{1, 0, 0, 0, 0};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Shading as the plan applies it to terraces and side faces: RGB scaled, alpha kept.
Rgba times(const Rgba& c, float k) {
    return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

TEST(PlanBounds, BoxOfQuadsAndPolygonsOnly) {
    // No quads and no polygons give the zero viewport rather than an inverted box.
    EXPECT_EQ(plan_bounds({}, {}), (Viewport{0, 0, 0, 0}));

    Quad q;
    q.x = 1;
    q.y = -2;
    q.w = 3;
    q.h = 4;
    Polygon p;
    // A NaN coordinate drops out on its own axis only: {NaN, 1} still offers y 1 and {2, NaN}
    // still offers x 2.
    p.points = {PlanPoint{-5, 0}, PlanPoint{0, 9}, PlanPoint{kNaN, 1}, PlanPoint{2, kNaN}};
    // x runs from the polygon's -5 to the quad's 1 + 3 = 4, and y from the quad's -2 to the
    // polygon's 9.
    EXPECT_EQ(plan_bounds({q}, {p}), (Viewport{-5, -2, 4, 9}));

    Quad nan_quad = q;
    nan_quad.x = kNaN;
    // The NaN quad's x and x + w fail every comparison, and its y range of -2 to 2 matches the
    // first quad's, so the box is the first quad's alone.
    EXPECT_EQ(plan_bounds({q, nan_quad}, {}), (Viewport{1, -2, 4, 2}));
}

TEST(BuildPlan, FlatWorldHasOneTopFacePerCell) {
    World w(3, 2);
    w.grid.materia.assign(6, 10.0f);
    // Three columns and two rows give six cells, and with every height 0 no side faces appear.
    const RenderPlan plan = build_plan(w, kProj, kFlat, PlanConfig{});
    ASSERT_EQ(plan.polygons.size(), 6u);
    EXPECT_TRUE(plan.quads.empty());
    EXPECT_TRUE(plan.glyphs.empty());
    EXPECT_TRUE(plan.sprites.empty());
    // Row by row, sorted by x + y, equal depths in emission order.
    const std::pair<int, int> order[] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {2, 1}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto [x, y] = order[i];
        const Polygon& p = plan.polygons[i];
        // Depth is x + y, so the two cells at depth 1 tie, and so do the two at depth 2.
        EXPECT_EQ(p.depth, static_cast<float>(x + y));
        // Corner 0 is the cell's (x − 0.5, y − 0.5) corner and corner 2 the opposite one.
        EXPECT_EQ(p.points[0], kProj.project(x - 0.5f, y - 0.5f, 0));
        EXPECT_EQ(p.points[2], kProj.project(x + 0.5f, y + 0.5f, 0));
        EXPECT_EQ(p.rgba, PlanConfig{}.palette.materia);
    }
    const Viewport b = plan.bounds;
    // The bounds come from the grid's outer corners: (-0.5, 1.5) and (2.5, -0.5) give the x
    // extremes, (-0.5, -0.5) and (2.5, 1.5) the y extremes.
    EXPECT_FLOAT_EQ(b.min_x, kProj.project(-0.5f, 1.5f, 0).x);
    EXPECT_FLOAT_EQ(b.max_x, kProj.project(2.5f, -0.5f, 0).x);
    EXPECT_FLOAT_EQ(b.min_y, kProj.project(-0.5f, -0.5f, 0).y);
    EXPECT_FLOAT_EQ(b.max_y, kProj.project(2.5f, 1.5f, 0).y);
}

TEST(BuildPlan, RaisedCellGetsTerracesTopAndTwoSideFaces) {
    World w(2, 2);
    w.grid.materia[0] = 2.0f;  // cell (0, 0) at height 2, the rest at 0
    PlanConfig cfg;
    // Three terrace levels from height 1; the raised cell at height 2 gets them, the cells at 0 do
    // not.
    cfg.terrace_levels = 3;
    cfg.terrace_min_z = 1.0f;
    const RenderPlan plan = build_plan(w, kProj, kMateria, cfg);
    // Six faces for the raised cell (three terrace rings, its top and two sides) and one top for
    // each of the three flat neighbours.
    ASSERT_EQ(plan.polygons.size(), 6u + 3u);
    const Rgba c = cfg.palette.materia;
    const auto p = [](float x, float y, float z) { return kProj.project(x, y, z); };
    // Ring k of 3 sits at z = 2·k/3, inset 0.03·k from the cell edge, shaded 0.6 + 0.35·k/3 and at
    // depth −0.003 + 0.001·k, so the rings precede the top at depth 0. The right face (x = 0.5)
    // follows at +0.3 with shade 0.72 and the front face (y = 0.5) at +0.4 with shade 0.55, each
    // running from z 2 down to 0.
    const Polygon want[] = {
        {{p(-0.5f, -0.5f, 0), p(0.5f, -0.5f, 0), p(0.5f, 0.5f, 0), p(-0.5f, 0.5f, 0)},
         times(c, 0.6f),
         -0.003f},
        {{p(-0.47f, -0.47f, 2.0f / 3), p(0.47f, -0.47f, 2.0f / 3), p(0.47f, 0.47f, 2.0f / 3),
          p(-0.47f, 0.47f, 2.0f / 3)},
         times(c, 0.6f + 0.35f / 3),
         -0.002f},
        {{p(-0.44f, -0.44f, 4.0f / 3), p(0.44f, -0.44f, 4.0f / 3), p(0.44f, 0.44f, 4.0f / 3),
          p(-0.44f, 0.44f, 4.0f / 3)},
         times(c, 0.6f + 0.7f / 3),
         -0.001f},
        {{p(-0.5f, -0.5f, 2), p(0.5f, -0.5f, 2), p(0.5f, 0.5f, 2), p(-0.5f, 0.5f, 2)}, c, 0.0f},
        {{p(0.5f, -0.5f, 2), p(0.5f, 0.5f, 2), p(0.5f, 0.5f, 0), p(0.5f, -0.5f, 0)}, times(c, 0.72f), 0.3f},
        {{p(0.5f, 0.5f, 2), p(0.5f, 0.5f, 0), p(-0.5f, 0.5f, 0), p(-0.5f, 0.5f, 2)}, times(c, 0.55f), 0.4f},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const Polygon& got = plan.polygons[i];
        // Depths are compared to 1e-6 but projected corners only to 1e-4, since corners carry the
        // projection's float rounding.
        EXPECT_NEAR(got.depth, want[i].depth, 1e-6f);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(got.points[k].x, want[i].points[k].x, 1e-4f) << "corner " << k;
            EXPECT_NEAR(got.points[k].y, want[i].points[k].y, 1e-4f) << "corner " << k;
        }
        for (std::size_t ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(got.rgba[ch], want[i].rgba[ch], 1e-6f);
    }
    // The flat neighbours: top faces only.
    for (std::size_t i = 6; i < 9; ++i)
        EXPECT_GE(plan.polygons[i].depth, 1.0f);
}

TEST(BuildPlan, EdgeCellsGetSideFacesDownToTheGround) {
    World w(2, 2);
    w.grid.materia.assign(4, 1.0f);  // all at height 1: only the outer faces show
    const RenderPlan plan = build_plan(w, kProj, kMateria, PlanConfig{});
    std::size_t right = 0, front = 0;
    for (const Polygon& p : plan.polygons) {
        // Side faces sit at x + y + 0.3 (right) or + 0.4 (front), so the fractional depth tells
        // them apart from tops at whole depths.
        const float frac = p.depth - std::floor(p.depth);
        right += std::fabs(frac - 0.3f) < 1e-4f;
        front += std::fabs(frac - 0.4f) < 1e-4f;
    }
    EXPECT_EQ(right, 2u);  // column 1
    EXPECT_EQ(front, 2u);  // row 1
    // Four tops, two right faces and two front faces: faces between equal-height neighbours are
    // not emitted.
    EXPECT_EQ(plan.polygons.size(), 8u);
}

TEST(BuildPlan, TexturedCellsUseTheFaceCentreAndSize) {
    World w(2, 1);
    // Materia 30 on cell 0 gives it two tufts and degradacion 3 on cell 1 gives two rocks,
    // matching the thresholds pinned in the colour tests.
    w.grid.materia = {30.0f, 0.0f};
    w.grid.degradacion = {0.0f, 3.0f};
    PlanConfig cfg;
    cfg.texture = true;
    const RenderPlan plan = build_plan(w, kProj, kMateria, cfg);
    std::vector<Quad> want;
    for (std::uint32_t x = 0; x < 2; ++x) {
        // With kMateria the heights are 30 and 0, so each cell's texture sits on its own top.
        const float z = kMateria.z_of(w.grid, x);
        const PlanPoint p0 = kProj.project(x - 0.5f, -0.5f, z);
        const PlanPoint p1 = kProj.project(x + 0.5f, -0.5f, z);
        const PlanPoint p2 = kProj.project(x + 0.5f, 0.5f, z);
        // The face spot is the top's centre (the midpoint of opposite corners p0 and p2), a size
        // of (|p1.x − p0.x| + |p1.y − p2.y|) / 4, and the cell's depth x + 0.
        add_texture(want, w, x, x, 0,
                    {(p0.x + p2.x) / 2, (p0.y + p2.y) / 2,
                     (std::fabs(p1.x - p0.x) + std::fabs(p1.y - p2.y)) / 4, static_cast<float>(x)},
                    cfg.palette);
    }
    ASSERT_EQ(want.size(), 4u);  // two tufts, two rocks
    // The texture quads are the plan's only quads here and come in cell order.
    EXPECT_EQ(plan.quads, want);
}

TEST(BuildPlan, HeatmapModeColoursCellsByTheRamp) {
    World w(2, 1);
    w.grid.oro = {12.5f, 40.0f};
    PlanConfig cfg;
    // Heatmap mode colours each top by heatmap_color for the chosen layer.
    cfg.mode = render_mode::Heatmap{RenderLayer::Oro};
    const RenderPlan plan = build_plan(w, kProj, kFlat, cfg);
    ASSERT_EQ(plan.polygons.size(), 2u);
    EXPECT_EQ(plan.polygons[0].rgba, heatmap_color(w, 0, cfg.palette, RenderLayer::Oro));
    EXPECT_EQ(plan.polygons[1].rgba, heatmap_color(w, 1, cfg.palette, RenderLayer::Oro));
    // Tribus mode with no cluster labels gives tops the ordinary cell_color mix.
    cfg.mode = render_mode::Tribus{};
    EXPECT_EQ(build_plan(w, kProj, kFlat, cfg).polygons[1].rgba, cell_color(w, 1, cfg.palette));
}

// A world whose only drawn items are one concept: a 1 × 1 grid far from it does
// not overlap its depths.
World with_concept(std::uint32_t sprite_id, float z) {
    World w(8, 8);
    // The concept's height is read from cell (2, 3), the only raised cell, and its centre lies at
    // (2.5, 3.25).
    w.grid.materia[w.grid.index(2, 3)] = z;
    Concepto c;
    c.id = "c";
    c.sprite_id = sprite_id;
    c.pos_x = 2.5f;
    c.pos_y = 3.25f;
    c.radius = 4.0f;
    w.conceptos.add(c);
    return w;
}

// Every concept adds the same four quads whatever its sprite. Ids 1 to 8 add their own number of
// icon primitives, id 0 adds none, and ids 9 and 4294967295 show one placeholder glyph instead.
TEST(BuildPlan, ConceptItemsPerSprite) {
    const struct {
        std::uint32_t sprite;
        std::size_t sprites;
        std::size_t glyphs;
    } cases[] = {
        // clang-format off
        // id, icon primitives, placeholder glyphs
        {0, 0, 0}, {1, 4, 0}, {2, 5, 0}, {3, 3, 0}, {4, 5, 0}, {5, 9, 0},
        {6, 2, 0}, {7, 1, 0}, {8, 2, 0}, {9, 0, 1}, {4294967295u, 0, 1},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprite);
        const RenderPlan plan = build_plan(with_concept(c.sprite, 1.5f), kProj, kMateria, PlanConfig{});
        EXPECT_EQ(plan.quads.size(), 4u);
        EXPECT_EQ(plan.sprites.size(), c.sprites);
        EXPECT_EQ(plan.glyphs.size(), c.glyphs);
    }
}

TEST(BuildPlan, ConceptQuadsIconAndGlyphPlacement) {
    const PlanConfig cfg;
    const float z = 1.5f, px = 2.5f, py = 3.25f, d = px + py, s = cfg.concept_size;
    // Quads hold their top-left corner, so each expected box is centred on its point.
    const auto quad = [](PlanPoint c, float w, float h, const Rgba& rgba, float depth) {
        return Quad{rgba, c.x - w / 2, c.y - h / 2, w, h, depth};
    };
    // The body floats concept_lift above the ground height z. The shadow is that point moved by
    // (0.55, 0.35) per unit of lift and dropped to the ground, so a higher body casts it further
    // out.
    const float raised = z + cfg.concept_lift;
    const PlanPoint body = kProj.project(px, py, raised);
    // With d = 2.5 + 3.25 = 5.75 the depths are 5.25 (halo), 5.35 (shadow), 6.25 (base) and 6.5
    // (body). Halo and shadow fall between the depth-5 top of the concept's cell and the depth-6
    // tops; base and body come after those.
    const Quad want[] = {
        quad(kProj.project(px, py, 0), 24, 24, cfg.palette.halo, d - 0.5f),
        quad(kProj.project(px + raised * 0.55f, py + raised * 0.35f, 0), 1.4f * s, 0.7f * s,
             cfg.palette.shadow, d - 0.4f),
        quad(kProj.project(px, py, z), 1.35f * s, 1.35f * s, cfg.palette.concept_base, d + 0.5f),
        quad(body, s, s, cfg.palette.concept_, d + 0.75f),
    };
    const World w = with_concept(9, z);
    RenderPlan plan = build_plan(w, kProj, kMateria, cfg);
    std::vector<Quad> concept_quads;
    // With texture off, the concept's four quads are the plan's only quads.
    for (const Quad& q : plan.quads)
        concept_quads.push_back(q);
    ASSERT_EQ(concept_quads.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(concept_quads[i].x, want[i].x);
        EXPECT_FLOAT_EQ(concept_quads[i].y, want[i].y);
        EXPECT_FLOAT_EQ(concept_quads[i].w, want[i].w);
        EXPECT_FLOAT_EQ(concept_quads[i].h, want[i].h);
        EXPECT_FLOAT_EQ(concept_quads[i].depth, want[i].depth);
        EXPECT_EQ(concept_quads[i].rgba, want[i].rgba);
    }
    ASSERT_EQ(plan.glyphs.size(), 1u);
    const Glyph& g = plan.glyphs[0];
    EXPECT_EQ(g.ch, U'?');
    // The glyph box is 1.15 times the concept size, offset by −0.4 and −0.6 of that size in x and
    // y from the body's centre.
    EXPECT_FLOAT_EQ(g.x, body.x - 0.4f * 1.15f * s);
    EXPECT_FLOAT_EQ(g.y, body.y - 0.6f * 1.15f * s);
    EXPECT_FLOAT_EQ(g.size, 1.15f * s);
    EXPECT_FLOAT_EQ(g.depth, d + 0.85f);
    EXPECT_EQ(g.rgba, (Rgba{0.05f, 0.05f, 0.08f, 1.0f}));

    // The moon's icon sits above the body by 0.08 of its size.
    plan = build_plan(with_concept(6, z), kProj, kMateria, cfg);
    const auto& moon = std::get<sprite::Disc>(plan.sprites[0]);
    EXPECT_FLOAT_EQ(moon.center.x, body.x);
    EXPECT_FLOAT_EQ(moon.center.y, body.y - 0.08f * 1.7f * s);
    // The icon's unit is 1.7 × concept_size, and the disc's radius is 0.34 of it.
    EXPECT_FLOAT_EQ(moon.radius, 0.34f * 1.7f * s);
    EXPECT_EQ(std::get<sprite::Disc>(plan.sprites[1]).rgba, cfg.palette.concept_);
}

TEST(BuildPlan, AgentsGetAShadowAndABody) {
    World w(4, 4);
    w.grid.materia[w.grid.index(1, 2)] = 2.0f;
    // The first agent stands on cell (1, 2), raised to height 2.
    w.lemmings.spawn(1.5f, 2.25f, 10, {});
    w.lemmings.spawn(-7.0f, kNaN, 10, {});  // clamped to cell (0, 0) for its height
    const PlanConfig cfg;
    const RenderPlan plan = build_plan(w, kProj, kMateria, cfg);
    ASSERT_EQ(plan.quads.size(), 4u);  // the NaN agent's depth sorts last
    // Shadow and body both use lift 2 + lemming_lift, and d = 1.5 + 2.25 = 3.75.
    const float lift = 2.0f + cfg.lemming_lift, a = cfg.lemming_size, d = 1.5f + 2.25f;
    const PlanPoint shadow = kProj.project(1.5f + lift * 0.55f, 2.25f + lift * 0.35f, 0);
    const PlanPoint body = kProj.project(1.5f, 2.25f, lift);
    // The shadow box is offset by 0.45 and 0.25 of lemming_size from the shadow point, at depth d
    // + 0.3, so the body at d + 0.5 draws over it.
    EXPECT_FLOAT_EQ(plan.quads[0].x, shadow.x - 0.45f * a);
    EXPECT_FLOAT_EQ(plan.quads[0].y, shadow.y - 0.25f * a);
    EXPECT_FLOAT_EQ(plan.quads[0].depth, d + 0.3f);
    EXPECT_EQ(plan.quads[0].rgba, cfg.palette.shadow);
    EXPECT_FLOAT_EQ(plan.quads[1].x, body.x - a / 2);
    EXPECT_FLOAT_EQ(plan.quads[1].y, body.y - a / 2);
    EXPECT_FLOAT_EQ(plan.quads[1].depth, d + 0.5f);
    EXPECT_EQ(plan.quads[1].rgba, cfg.palette.lemming);
    // Both of the NaN agent's quads, shadow and body, carry a NaN depth.
    EXPECT_TRUE(std::isnan(plan.quads[2].depth));
    EXPECT_TRUE(std::isnan(plan.quads[3].depth));
}

TEST(BuildPlanDeathTest, ShortYColumnStops) {
    World w(2, 2);
    w.lemmings.spawn(0, 0, 1, {});
    // The x column keeps one entry while y has none.
    w.lemmings.y.clear();
    EXPECT_DEATH(build_plan(w, kProj, kFlat, PlanConfig{}), "columna y");
}

TEST(BuildPlan, TribeColoursAndTrails) {
    World w(1, 1);
    for (int i = 0; i < 5; ++i)
        w.lemmings.spawn(0.1f * i, 0, 1, {});
    // Five agents but four labels: labels 0, 1 and 2 get tribe colours, label 7 falls back to the
    // lemming colour, and so does the fifth agent, which has no label.
    const std::uint8_t labels[] = {0, 1, 2, 7};
    const PlanConfig cfg;
    const RenderPlan plan = build_plan(w, kProj, kFlat, cfg, {.clusters = labels});
    const Rgba want[] = {{0.96f, 0.30f, 0.72f, 1},
                         {0.30f, 0.90f, 0.90f, 1},
                         {0.96f, 0.92f, 0.30f, 1},
                         cfg.palette.lemming,
                         cfg.palette.lemming};
    std::size_t body = 0;
    for (const Quad& q : plan.quads)
        if (q.rgba != cfg.palette.shadow) {
            EXPECT_EQ(q.rgba, want[body]) << "agent " << body;
            ++body;
        }
    EXPECT_EQ(body, 5u);

    // Trails: n frames draw n − 1 of them, older ones fainter.
    for (const std::size_t n : {1u, 2u, 24u}) {
        SCOPED_TRACE(n);
        // Each frame holds the same two points, so only the frame's age changes between quads.
        std::vector<TrailPoints> frames(n, TrailPoints{{1.0f, 2.0f}, {3.0f, 0.5f}});
        const RenderPlan trailed = build_plan(World(1, 1), kProj, kFlat, cfg, {.trails = frames});
        // Two quads per drawn frame; a single frame draws none.
        const std::size_t drawn = 2 * (n - 1);
        ASSERT_EQ(trailed.quads.size(), drawn);
        float lowest = 1, highest = 0;
        for (const Quad& q : trailed.quads) {
            lowest = std::min(lowest, q.rgba[3]);
            highest = std::max(highest, q.rgba[3]);
            EXPECT_FLOAT_EQ(q.w, 0.45f * cfg.lemming_size);
        }
        if (n == 24) {
            // Drawn frames k = 1 to n − 1 get alpha 0.1 + 0.4·k/n, so with n = 24 the alphas run
            // from 0.1 + 0.4/24 up to 0.1 + 0.4·23/24.
            EXPECT_FLOAT_EQ(lowest, 0.1f + 0.4f / 24);
            EXPECT_FLOAT_EQ(highest, 0.1f + 0.4f * 23 / 24);
            const Quad& first = trailed.quads[0];  // depth 3.25 before 3.5, oldest frame first
            // Trail points float at half the lemming lift, and each quad is centred on that
            // projection.
            const PlanPoint c = kProj.project(1.0f, 2.0f, 0.5f * cfg.lemming_lift);
            EXPECT_FLOAT_EQ(first.depth, 3.25f);
            EXPECT_FLOAT_EQ(first.x + first.w / 2, c.x);
            EXPECT_FLOAT_EQ(first.y + first.h / 2, c.y);
            EXPECT_FLOAT_EQ(first.rgba[3], lowest);
        }
    }
}

TEST(BuildPlan, TrailsWidenTheBounds) {
    const PlanConfig cfg;
    std::vector<TrailPoints> frames(3, TrailPoints{{10.0f, 10.0f}});
    // With no cells the widened zero box still holds the origin.
    World empty;
    const RenderPlan plan = build_plan(empty, kProj, kFlat, cfg, {.trails = frames});
    const PlanPoint c = kProj.project(10, 10, 0.5f * cfg.lemming_lift);
    const float half = 0.45f * cfg.lemming_size / 2;
    EXPECT_FLOAT_EQ(plan.bounds.min_x, c.x - half);  // c.x is 0: left of the origin
    // min_y stays at the zero box's 0 because the trail quad lies wholly at positive y.
    EXPECT_EQ(plan.bounds.min_y, 0.0f);
    EXPECT_FLOAT_EQ(plan.bounds.max_x, c.x + half);
    EXPECT_FLOAT_EQ(plan.bounds.max_y, c.y + half);
}

World hilly_world() {
    // Ten concepts, one per sprite id 0 to 9, spread apart with growing radii, so every icon kind
    // and the placeholder glyph appear in one seeded world.
    Conceptos cs;
    for (std::uint32_t id = 0; id < 10; ++id) {
        Concepto c;
        c.id = "c";
        c.id += std::to_string(id);
        c.sprite_id = id;
        c.pos_x = 4.0f + 5.5f * id;
        c.pos_y = 50.0f - 3.0f * id;
        c.radius = 2.0f + id;
        cs.add(c);
    }
    return worldgen::seed(0xF10A, 60, 300, cs);
}

constexpr ZWeights kRelief{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};

// Cells are drawn diagonal by diagonal when that gives the sorted order outright,
// else row by row and then sorted; both must give the same plan. A terrace count
// above 500 forces the second way, a terrace height no cell reaches keeps the
// terraces themselves out of the comparison.
TEST(BuildPlan, DiagonalDrawingEqualsSortingTheRowOrder) {
    const World w = hilly_world();
    for (const bool texture : {false, true}) {
        SCOPED_TRACE(texture ? "textured" : "plain");
        PlanConfig diagonal;
        diagonal.texture = texture;
        diagonal.terrace_levels = 3;
        diagonal.terrace_min_z = 1e9f;
        // The copy differs from the diagonal config only in its terrace count.
        PlanConfig row_order = diagonal;
        row_order.terrace_levels = 600;
        const RenderPlan a = build_plan(w, kProj, kRelief, diagonal);
        EXPECT_EQ(a, build_plan(w, kProj, kRelief, row_order));
        const Viewport window{-60, 30, 50, 120};
        EXPECT_EQ(build_plan_culled(w, kProj, kRelief, diagonal, window),
                  build_plan_culled(w, kProj, kRelief, row_order, window));
        // Makes sure the comparison covered a large plan, not an empty one.
        EXPECT_GT(a.polygons.size(), 3600u);
    }
}

// Painter's order of the cells: by depth, and among equal depths row by row,
// that is with x − y (read off the first corner) falling.
TEST(BuildPlan, EqualDepthsKeepRowOrder) {
    const World w = hilly_world();
    // Runs without and with terraces, so rings with their small depth offsets must keep the same
    // order.
    for (const std::uint32_t levels : {0u, 3u}) {
        SCOPED_TRACE(levels);
        PlanConfig cfg;
        cfg.terrace_levels = levels;
        cfg.terrace_min_z = 0.5f;
        const RenderPlan plan = build_plan(w, kProj, kRelief, cfg);
        for (std::size_t i = 1; i < plan.polygons.size(); ++i) {
            const Polygon& a = plan.polygons[i - 1];
            const Polygon& b = plan.polygons[i];
            ASSERT_LE(a.depth, b.depth) << "at " << i;
            if (a.depth == b.depth) {
                ASSERT_GT(a.points[0].x, b.points[0].x) << "at " << i;
            }
        }
    }
}

TEST(BuildPlanCulled, WholeWindowEqualsTheFullPlan) {
    const World w = hilly_world();
    PlanConfig cfg;
    cfg.terrace_levels = 3;
    cfg.texture = true;
    const RenderPlan full = build_plan(w, kProj, kRelief, cfg);
    // A window equal to the plan's own bounds must keep every item and give back the same bounds.
    EXPECT_EQ(build_plan_culled(w, kProj, kRelief, cfg, full.bounds), full);
}

TEST(BuildPlanCulled, FarWindowDrawsNothing) {
    const World w = hilly_world();
    const RenderPlan plan = build_plan_culled(w, kProj, kRelief, PlanConfig{}, {5000, 5000, 6000, 6000});
    EXPECT_TRUE(plan.polygons.empty());
    EXPECT_TRUE(plan.quads.empty());
    // With nothing kept, the bounds fall back to the zero viewport, as plan_bounds gives for empty
    // input.
    EXPECT_EQ(plan.bounds, (Viewport{0, 0, 0, 0}));
}

// Compares the polygon's axis-aligned box with the window, and touching edges count as overlap.
bool overlaps(const Polygon& p, const Viewport& v) {
    float x0 = p.points[0].x, x1 = x0, y0 = p.points[0].y, y1 = y0;
    for (const PlanPoint& pt : p.points) {
        x0 = std::min(x0, pt.x);
        x1 = std::max(x1, pt.x);
        y0 = std::min(y0, pt.y);
        y1 = std::max(y1, pt.y);
    }
    return x0 <= v.max_x && x1 >= v.min_x && y0 <= v.max_y && y1 >= v.min_y;
}

// The same inclusive test for a quad's box from x, y to x + w, y + h.
bool overlaps(const Quad& q, const Viewport& v) {
    return q.x <= v.max_x && q.x + q.w >= v.min_x && q.y <= v.max_y && q.y + q.h >= v.min_y;
}

TEST(BuildPlanCulled, KeepsEverythingThatShowsAndLittleElse) {
    const World w = hilly_world();
    PlanConfig cfg;
    cfg.terrace_levels = 3;
    const RenderPlan full = build_plan(w, kProj, kRelief, cfg);
    const Viewport windows[] = {
        {-40, 20, 40, 80}, {-150, 0, -100, 60}, {60, 80, 140, 170}, {-10, -30, 10, -5}, {0, 170, 20, 185},
    };
    for (const Viewport& v : windows) {
        SCOPED_TRACE(testing::Message() << v.min_x << "," << v.min_y << " " << v.max_x << "," << v.max_y);
        const RenderPlan culled = build_plan_culled(w, kProj, kRelief, cfg, v);
        std::size_t visible = 0;
        for (const Polygon& p : full.polygons) {
            if (!overlaps(p, v)) continue;
            ++visible;
            EXPECT_NE(std::find(culled.polygons.begin(), culled.polygons.end(), p), culled.polygons.end())
                << "depth " << p.depth;
        }
        for (const Quad& q : full.quads)
            if (overlaps(q, v)) {
                EXPECT_NE(std::find(culled.quads.begin(), culled.quads.end(), q), culled.quads.end());
            }
        // Each window must keep fewer than a third of the polygons.
        EXPECT_LT(culled.polygons.size(), full.polygons.size() / 3);
        EXPECT_LE(visible, culled.polygons.size());
    }
}

TEST(BuildPlanCulled, DegenerateProjectionLeavesTheCellTestToDecide) {
    const World w = hilly_world();
    const IsoProjector flat(0.0f, 0.55f);  // every point projects to the origin
    const RenderPlan full = build_plan(w, flat, kRelief, PlanConfig{});
    // With everything at the origin, a window holding it keeps the whole plan and a window beside
    // it keeps no cell.
    EXPECT_EQ(build_plan_culled(w, flat, kRelief, PlanConfig{}, {-1, -1, 1, 1}), full);
    EXPECT_TRUE(build_plan_culled(w, flat, kRelief, PlanConfig{}, {2, 2, 3, 3}).polygons.empty());
}

TEST(CullPlan, KeepsWhatTouchesTheViewAfterCentring) {
    RenderPlan plan;
    // Each test quad is 10 × 10 at depth 0 with the default colour.
    const auto quad_at = [](float x, float y) { return Quad{{}, x, y, 10, 10, 0}; };
    // Bounds (0, 0)–(100, 100) centred in a 100 × 100 view: no shift.
    plan.quads = {quad_at(-10, 50), quad_at(-10.01f, 50), quad_at(100, 0), quad_at(100.01f, 0)};
    Polygon touching, beyond;
    touching.points = {PlanPoint{50, 100}, PlanPoint{60, 100}, PlanPoint{60, 110}, PlanPoint{50, 110}};
    // The touching polygon starts at y = 100, on the view's edge, and the other starts 0.5 past
    // it.
    beyond.points = {PlanPoint{50, 100.5f}, PlanPoint{60, 100.5f}, PlanPoint{60, 110}, PlanPoint{50, 110}};
    plan.polygons = {beyond, touching};
    plan.glyphs = {Glyph{U'x', 900, 900, 5, {}, 0}};
    plan.sprites = {sprite::Disc{{}, {900, 900}, 3}};
    plan.bounds = {0, 0, 100, 100};
    // The last argument is the margin, and 0 keeps only items touching the view.
    const RenderPlan kept = cull_plan(plan, 100, 100, 0);
    EXPECT_EQ(kept.quads, (std::vector<Quad>{quad_at(-10, 50), quad_at(100, 0)}));
    EXPECT_EQ(kept.polygons, std::vector<Polygon>{touching});
    // Glyphs and sprites far outside are kept as they are: only quads and polygons are culled, and
    // the bounds are left unchanged.
    EXPECT_EQ(kept.glyphs, plan.glyphs);
    EXPECT_EQ(kept.sprites, plan.sprites);
    EXPECT_EQ(kept.bounds, plan.bounds);

    // A margin brings the near misses back; a shifted plan is centred first.
    EXPECT_EQ(cull_plan(plan, 100, 100, 1).quads.size(), 4u);
    plan.bounds = {1000, 1000, 1100, 1100};
    // The view is centred on the new bounds around (1050, 1050), so the quads near the origin all
    // fall outside.
    EXPECT_TRUE(cull_plan(plan, 100, 100, 0).quads.empty());
}

}  // namespace
}  // namespace florvane
