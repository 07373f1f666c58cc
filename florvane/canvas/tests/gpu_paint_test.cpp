// The GPU path on the software adapter: the triangles the batch receives, the
// painter's draws, the pixels it leaves, its agreement with the all-vector
// path, the map it keeps and when it draws it afresh, and the pipelines kept
// per device.
#include <florvane-canvas/paint.hpp>
#include <florvane-canvas/view.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-gpu/readback.hpp>
#include <vossmer-raster/gpu_pipelines.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include "gpu_fixture.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace florvane {
namespace {

namespace compositor = vossmer::compositor;
namespace gpu = vossmer::gpu;
namespace raster = vossmer::raster;
using Pixel = std::array<std::uint8_t, 4>;

// Opaque primaries, so the bytes from to_rgba8 are exact 0 or 255 values that pixel checks can
// compare exactly.
constexpr Rgba kRed{1, 0, 0, 1};
constexpr Rgba kGreen{0, 1, 0, 1};
constexpr Rgba kBlue{0, 0, 1, 1};
// Targets are cleared to magenta, a colour no plan here uses, so a magenta pixel read back was
// left untouched by the painter.
constexpr Pixel kMagenta{255, 0, 255, 255};
constexpr gpu::Color kMagentaClear{1, 0, 1, 1};

// Bounds centred on the node's centre: plan points are node points.
constexpr compositor::Rect kNode{100, 50, 200, 100};
// The viewport's centre (200, 100) equals the node's centre (100 + 200 / 2, 50 + 100 / 2), so with
// no pan canvas_offset is (0, 0).
constexpr Viewport kCentred{100, 50, 300, 150};

// The views are built for a message type; these tests send none.
struct NoMsg {};

// One typesetter made on first use and shared by every paint that draws glyphs.
vossmer::text::Typesetter& typesetter() {
    static vossmer::text::Typesetter ts;
    return ts;
}

compositor::View<NoMsg> build(std::shared_ptr<const RenderPlan> plan, bool legacy, float pan_x, float pan_y) {
    // An empty value still sets the variable, which is all legacy_path checks; nullopt leaves it
    // unset. The setting lasts only for this call, so it must be in place while the view and its
    // painters are made.
    const suite::testing::ScopedEnv env("FLORVANE_RENDER_LEGACY",
                                        legacy ? std::optional<std::string>("") : std::nullopt);
    return canvas_view_arc<NoMsg>(std::move(plan), std::nullopt, pan_x, pan_y);
}

class CanvasGpuTest : public gpu::testing::GpuTest {
  protected:
    // Runs the view's GPU painter on `t` as the runtime does, and reads `t` back.
    gpu::TextureData gpu_paint(const compositor::View<NoMsg>& view, const gpu::Texture& t,
                               const compositor::Rect& rect) {
        gpu::CommandEncoder enc = device.create_command_encoder();
        (*view.rare->gpu_painter)(device, queue, enc, t.create_view(), rect, t.width(), t.height());
        // Submitting before the readback puts the painter's commands ahead of the copy.
        queue.submit(enc.finish());
        auto data = gpu::read_texture(device, queue, t);
        if (!data) ADD_FAILURE() << data.error();
        return std::move(*data);
    }

    // maps_drawn is a running count, so tests read it before and after a paint and compare the
    // difference.
    std::uint64_t draws() { return maps_drawn(); }
};

// The six vertices of one primitive as the batch records them.
struct TriVertex {
    float x, y;
    raster::Color c;
    bool operator==(const TriVertex&) const = default;
};

// The batch stores each vertex as six floats, position then colour; a trailing group shorter than
// six is not read.
std::vector<TriVertex> vertices(const raster::GpuBatch& batch) {
    const std::span<const float> f = batch.tri_vertices();
    std::vector<TriVertex> out;
    for (std::size_t i = 0; i + 6 <= f.size(); i += 6)
        out.push_back({f[i], f[i + 1], {f[i + 2], f[i + 3], f[i + 4], f[i + 5]}});
    return out;
}

// Builds the expected vertices from the corners as given, in the emitter's triangle order 0, 1, 2
// then 0, 2, 3.
std::vector<TriVertex> two_triangles(std::array<PlanPoint, 4> c, const Rgba& rgba) {
    std::vector<TriVertex> out;
    for (std::size_t i : {0, 1, 2, 0, 2, 3})
        out.push_back({c[i].x, c[i].y, plan_color(rgba)});
    return out;
}

TEST_F(CanvasGpuTest, CullingKeepsWholePrimitivesThatReachTheNode) {
    const float hair_left_of_90 = std::nextafter(90.0f, 0.0f);
    const float hair_below_150 = std::nextafter(150.0f, 200.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<Quad> quad;
        std::optional<Polygon> polygon;
        bool emitted;
    };
    // Corners top, right, bottom and left at distance r from the centre, so the extremes sit
    // exactly at cx ± r and cy ± r.
    const auto diamond = [](float cx, float cy, float r) {
        return Polygon{{{{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}}}, kBlue, 0};
    };
    // kNode's edges are x 100 and 300, y 50 and 150, and the offset is zero. A quad at x 90 of
    // width 10 ends at 100 and touches; a hair further left it ends just below 100. NaN makes
    // every comparison false. The diamond at (200, 158.00002) has its top corner at 150.00002,
    // past the bottom edge. The diamond at (95, 45) radius 8 reaches x 103 and y 53, so every side
    // test passes, although its edge passes outside the node's top-left corner; culling keeps it.
    const std::vector<Case> cases{
        {"a quad whose right edge is the node's left edge", Quad{kRed, 90, 60, 10, 10, 0}, {}, true},
        {"a quad a hair further left", Quad{kRed, hair_left_of_90, 60, 10, 10, 0}, {}, false},
        {"a quad whose top is the node's bottom", Quad{kRed, 150, 150, 10, 5, 0}, {}, true},
        {"a quad a hair lower", Quad{kRed, 150, hair_below_150, 10, 5, 0}, {}, false},
        {"a quad partly inside, whole", Quad{kRed, 290, 140, 30, 30, 0}, {}, true},
        {"a quad with a NaN corner", Quad{kRed, nan, 60, 10, 10, 0}, {}, false},
        {"a polygon whose rightmost corner is on the left edge", {}, diamond(90, 100, 10), true},
        {"a polygon a hair further left", {}, diamond(hair_left_of_90, 100, 10), false},
        {"a polygon whose leftmost corner is on the right edge", {}, diamond(310, 100, 10), true},
        {"a polygon whose top corner is a hair lower than the bottom",
         {},
         diamond(200, 158.00002f, 8),
         false},
        {"a polygon near a corner, outside it but not beyond its extremes", {}, diamond(95, 45, 8), true},
        {"a polygon partly inside, whole", {}, diamond(300, 150, 40), true},
    };
    // One pipeline set on the fixture's device serves the batch of every case.
    const raster::GpuPipelines pipelines(device, gpu::TextureFormat::Rgba8Unorm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderPlan plan;
        plan.bounds = kCentred;
        std::vector<TriVertex> want;
        if (c.quad) {
            plan.quads.push_back(*c.quad);
            const Quad& q = *c.quad;
            want = two_triangles({{{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}}},
                                 q.rgba);
            // (L, T), (R, T), (R, B) and (L, T), (R, B), (L, B)
        }
        if (c.polygon) {
            plan.polygons.push_back(*c.polygon);
            // Polygon corners go through unchanged because the offset and the origin are both zero
            // here.
            want = two_triangles(c.polygon->points, c.polygon->rgba);
        }
        raster::GpuBatch batch(pipelines);
        emit_geometry_tris(plan, kNode, batch, 0, 0);
        // A culled primitive adds no vertices at all; a kept one adds exactly its six, unclipped.
        if (c.emitted)
            EXPECT_EQ(vertices(batch), want);
        else
            EXPECT_TRUE(batch.tri_vertices().empty());
    }
}

TEST_F(CanvasGpuTest, TrianglesFollowTheDepthMergeAtTheOffset) {
    RenderPlan plan;
    // Bounds centred on zero put the plan's origin at the node centre (200, 100); the pan (5, −5)
    // moves it to (205, 95).
    plan.bounds = {-10, -10, 10, 10};
    // Depths 0 for green, 1 for the red quad and 1 for blue give three primitives, eighteen
    // vertices.
    plan.quads = {Quad{kRed, 0, 0, 4, 4, 1}};
    plan.polygons = {Polygon{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, kGreen, 0},
                     Polygon{{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, kBlue, 1}};
    const raster::GpuPipelines pipelines(device, gpu::TextureFormat::Rgba8Unorm);
    raster::GpuBatch batch(pipelines);
    bench::emit_tris(plan, kNode, batch, 5, -5);
    const std::vector<TriVertex> v = vertices(batch);
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0].c, plan_color(kGreen)) << "the shallower polygon first";
    EXPECT_EQ(v[6].c, plan_color(kRed)) << "then the quad, before the polygon of equal depth";
    EXPECT_EQ(v[12].c, plan_color(kBlue));
    // The offset of (−10, −10, 10, 10) in (100, 50, 200, 100) with pan (5, −5).
    EXPECT_EQ((std::pair{v[6].x, v[6].y}), (std::pair{205.0f, 95.0f}));
    // Vertex 6 is the quad's corner 0, (L, T); vertex 8 its corner 2, (R, B), which is (205 + 4,
    // 95 + 4).
    EXPECT_EQ((std::pair{v[8].x, v[8].y}), (std::pair{209.0f, 99.0f}));
}

TEST_F(CanvasGpuTest, NothingToDrawDrawsNothing) {
    RenderPlan icons_only;
    icons_only.glyphs = {Glyph{'A', 0, 0, 12, kRed, 0}};
    icons_only.sprites = {sprite::Disc{kRed, {0, 0}, 3}};
    RenderPlan quad;
    quad.quads = {Quad{kRed, 0, 0, 10, 10, 0}};
    struct Case {
        const char* name;
        std::shared_ptr<const RenderPlan> plan;
        compositor::Rect rect;
        std::uint64_t more_draws;
    };
    // Sprites and glyphs alone give the GPU map nothing to draw. A node at x 40 on a 32-pixel
    // target has both scissor ends clamped to 32, so node_scissor is empty and the case expects no
    // draw. Only the last case counts one.
    const std::vector<Case> cases{
        {"an empty plan", std::make_shared<const RenderPlan>(), {0, 0, 32, 32}, 0},
        {"only sprites and glyphs", std::make_shared<const RenderPlan>(icons_only), {0, 0, 32, 32}, 0},
        {"no plan", nullptr, {0, 0, 32, 32}, 0},
        {"a node off the target", std::make_shared<const RenderPlan>(quad), {40, 0, 32, 32}, 0},
        {"a quad in the node", std::make_shared<const RenderPlan>(quad), {0, 0, 32, 32}, 1},
    };
    // One target serves every case, since only draw counts are checked here, not pixels.
    const gpu::Texture t = gpu::testing::cleared_target(device, queue, 32, 32, kMagentaClear);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = draws();
        (void)gpu_paint(build(c.plan, false, 0, 0), t, c.rect);
        EXPECT_EQ(draws() - before, c.more_draws);
    }
}

// The straight bytes of a plan colour over an opaque target.
Pixel pixel_of(const Rgba& rgba) {
    return to_rgba8(rgba);
}

TEST_F(CanvasGpuTest, TwoCellsLandAtTheOffsetInTheirColours) {
    auto plan = std::make_shared<RenderPlan>();
    plan->quads = {Quad{kRed, 0, 0, 10, 10, 0}, Quad{{0.2f, 0.6f, 0.4f, 1}, 10, 0, 10, 10, 1}};
    plan->bounds = {0, 0, 20, 10};
    const gpu::Texture t = gpu::testing::cleared_target(device, queue, 128, 96, kMagentaClear);
    // Offset: 16 + 48 − 10 + 3 = 57 across, 8 + 40 − 5 − 2 = 41 down.
    const gpu::TextureData d = gpu_paint(build(plan, false, 3, -2), t, {16, 8, 96, 80});
    // The red cell covers x 57 to 67 and y 41 to 51, the second cell x 67 to 77. The first four
    // probes lie inside them; (55, 46), (62, 52) and (79, 46) lie just left, below and right, on
    // the magenta background.
    const struct {
        std::uint32_t x, y;
        Pixel want;
    } probes[] = {
        {62, 46, pixel_of(kRed)},
        {58, 42, pixel_of(kRed)},
        {76, 50, pixel_of({0.2f, 0.6f, 0.4f, 1})},
        {68, 42, pixel_of({0.2f, 0.6f, 0.4f, 1})},
        {55, 46, kMagenta},
        {62, 52, kMagenta},
        {79, 46, kMagenta},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(d.rgba8(p.x, p.y), p.want);
    }
}

bool outside(std::uint32_t x, std::uint32_t y, const compositor::Rect& node) {
    return float(x) < node.x || float(x) >= node.x + node.w || float(y) < node.y ||
           float(y) >= node.y + node.h;
}

TEST_F(CanvasGpuTest, APolygonAndAGlyphAcrossTheEdgeStayInsideTheNode) {
    auto plan = std::make_shared<RenderPlan>();
    plan->bounds = {0, 0, 96, 80};  // the node's own size: plan points are node points
    // A polygon over the node's left edge, and a large
    // letter over its right edge.
    plan->polygons = {Polygon{{{{-30, 10}, {40, 10}, {40, 70}, {-30, 70}}}, kBlue, 0}};
    // The letter is placed at x 70 + 16 = 86, and a 48-pixel W is meant to run past the node's
    // right edge at 112.
    plan->glyphs = {Glyph{'W', 70, 20, 48, kRed, 0}};
    const compositor::Rect node{16, 8, 96, 80};
    const compositor::View<NoMsg> view = build(plan, false, 0, 0);

    const gpu::Texture t = gpu::testing::cleared_target(device, queue, 128, 96, kMagentaClear);
    // The offset (64 − 48, 48 − 40) = (16, 8) moves the polygon to x −14 to 56 and y 18 to 78; the
    // scissor keeps only x from 16.
    const gpu::TextureData d = gpu_paint(view, t, node);
    std::uint32_t blue_inside = 0;
    // Every pixel outside the node must stay magenta; inside, pixels of exactly the polygon's blue
    // are counted.
    for (std::uint32_t y = 0; y < 96; ++y)
        for (std::uint32_t x = 0; x < 128; ++x) {
            if (outside(x, y, node)) {
                ASSERT_EQ(d.rgba8(x, y), kMagenta) << "triangles at " << x << "," << y;
            } else if (d.rgba8(x, y) == pixel_of(kBlue)) {
                ++blue_inside;
            }
        }
    EXPECT_EQ(blue_inside, 40u * 60u) << "the polygon's part inside the node: x 16 to 56, y 18 to 78";

    // The over painter is run into a fresh scene rendered on a transparent background, so any
    // pixel with nonzero alpha is ink from the letter.
    raster::Scene over;
    (*view.rare->over_painter)(over, typesetter(), node);
    raster::Renderer renderer;
    const auto pixels = renderer.render_to_pixels(over, 128, 96, {0, 0, 0, 0});
    ASSERT_TRUE(pixels);
    std::uint32_t inked_inside = 0;
    for (std::uint32_t y = 0; y < 96; ++y)
        for (std::uint32_t x = 0; x < 128; ++x) {
            if (outside(x, y, node))
                ASSERT_EQ(pixels->rgba(x, y), (Pixel{0, 0, 0, 0})) << "the letter at " << x << "," << y;
            else if (pixels->rgba(x, y)[3] != 0)
                ++inked_inside;
        }
    EXPECT_GT(inked_inside, 50u) << "the letter's part inside the node is drawn";
}

TEST_F(CanvasGpuTest, TheVectorPathAndTheGpuPathAgreeAwayFromEdges) {
    auto plan = std::make_shared<RenderPlan>();
    plan->quads = {Quad{kRed, 0, 0, 30, 20, 0}, Quad{{0.95f, 0.86f, 0.55f, 0.18f}, 10, 10, 40, 30, 2},
                   Quad{{0.3f, 0.62f, 0.32f, 1}, 60, 40, 20, 20, 4}};
    plan->polygons = {Polygon{{{{20, 5}, {50, 20}, {35, 45}, {5, 30}}}, {0.16f, 0.34f, 0.66f, 1}, 1},
                      Polygon{{{{50, 30}, {90, 35}, {80, 70}, {45, 60}}}, {0.04f, 0.04f, 0.06f, 0.42f}, 3}};
    plan->bounds = {0, 0, 90, 70};
    // Both pictures start from the same opaque background, so translucent primitives blend over
    // identical pixels.
    const raster::Color background{0.043137256f, 0.050980397f, 0.07058824f, 1.0f};
    const compositor::Rect node{8, 8, 112, 80};

    // The legacy build yields a scene painter in attrs and the default build a GPU painter in
    // rare, so the same plan and pan (2, −3) go through both paths.
    raster::Scene scene;
    (*build(plan, true, 2, -3).attrs.painter)(scene, typesetter(), node);
    raster::Renderer renderer;
    const auto vector = renderer.render_to_pixels(scene, 128, 96, background);
    ASSERT_TRUE(vector);

    const gpu::Texture t = gpu::testing::cleared_target(
        device, queue, 128, 96, {background.r, background.g, background.b, background.a});
    const gpu::TextureData d = gpu_paint(build(plan, false, 2, -3), t, node);

    // Away from edges: where the vector picture is even over the 5 × 5 square
    // around the pixel. The raster goldens' tolerance: 3 per channel.
    constexpr int kTolerance = 3;
    // Each channel, alpha included, must be within the tolerance.
    const auto near = [](const Pixel& a, const Pixel& b, int tolerance) {
        for (std::size_t i = 0; i < 4; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
        return true;
    };
    std::uint32_t compared = 0;
    // Starting at 2 and stopping 2 short keeps the 5 × 5 window inside the 128 × 96 image.
    for (std::uint32_t y = 2; y + 2 < 96; ++y)
        for (std::uint32_t x = 2; x + 2 < 128; ++x) {
            const Pixel v = vector->rgba(x, y);
            bool even = true;
            for (std::uint32_t dy = 0; dy < 5 && even; ++dy)
                for (std::uint32_t dx = 0; dx < 5 && even; ++dx)
                    even = vector->rgba(x + dx - 2, y + dy - 2) == v;
            // Pixels near a shape's edge may differ between the two paths, so only those with an
            // even neighbourhood are compared.
            if (!even) continue;
            ++compared;
            ASSERT_TRUE(near(d.rgba8(x, y), v, kTolerance))
                << "at " << x << "," << y << ": gpu " << int(d.rgba8(x, y)[0]) << " " << int(d.rgba8(x, y)[1])
                << " " << int(d.rgba8(x, y)[2]) << " " << int(d.rgba8(x, y)[3]) << ", vector " << int(v[0])
                << " " << int(v[1]) << " " << int(v[2]) << " " << int(v[3]);
        }
    // Keeps the test from passing by comparing almost nothing: at least 6144 pixels must qualify.
    EXPECT_GT(compared, 128u * 96u / 2) << "most of the picture lies away from edges";
}

// A map with translucent and opaque cells, polygons off the pixel grid and
// primitives across the node's edges.
std::shared_ptr<const RenderPlan> busy_plan() {
    auto plan = std::make_shared<RenderPlan>();
    plan->quads = {Quad{kRed, -6, -4, 30, 20, 0}, Quad{{0.95f, 0.86f, 0.55f, 0.18f}, 10.3f, 10.6f, 40, 30, 2},
                   Quad{{0.3f, 0.62f, 0.32f, 1}, 60.25f, 40.5f, 41, 33, 4}};
    plan->polygons = {
        Polygon{{{{20.4f, 5.1f}, {50.7f, 20}, {35, 45.3f}, {5, 30}}}, {0.16f, 0.34f, 0.66f, 1}, 1},
        Polygon{{{{50, 30}, {90, 35}, {80, 70}, {45, 60}}}, {0.04f, 0.04f, 0.06f, 0.42f}, 3}};
    plan->bounds = {0, 0, 90, 70};
    return plan;
}

// The busy map with every colour made opaque: drawn without blending.
std::shared_ptr<const RenderPlan> opaque_plan() {
    // Copies the busy plan rather than sharing it, so the opaque plan is a separate object with
    // the same geometry.
    auto plan = std::make_shared<RenderPlan>(*busy_plan());
    for (Quad& q : plan->quads)
        q.rgba[3] = 1;
    for (Polygon& p : plan->polygons)
        p.rgba[3] = 1;
    return plan;
}

// More primitives than one thread writes and one indexed draw takes (50000
// quads and as many polygons, merged by depth with polygons before, at and
// after the quads' depths), each of another colour, half of them translucent,
// tiling the whole node: every stretch's primitives are drawn after the ones
// before it and in their own places.
std::shared_ptr<const RenderPlan> crowded_plan() {
    auto plan = std::make_shared<RenderPlan>();
    // 250 rows × 200 columns give 50000 quads and 50000 polygons. Cells step 0.64 across and 0.384
    // down while quads are 0.7 × 0.45, so neighbours overlap and the draw order shows in the
    // pixels.
    for (int row = 0; row < 250; ++row)
        for (int col = 0; col < 200; ++col) {
            const int i = row * 200 + col;
            const float x = static_cast<float>(col) * 0.64f;
            const float y = static_cast<float>(row) * 0.384f;
            // Alpha alternates 1 and 0.6 in a checkerboard; the polygon's alpha 1.6 − a gives
            // about 0.6 or 1, so each polygon is translucent where its quad is opaque and the
            // reverse.
            const Rgba rgba{static_cast<float>((col * 7) % 256) / 255.0f,
                            static_cast<float>((row * 13) % 256) / 255.0f, static_cast<float>(col % 2),
                            (row + col) % 2 == 0 ? 1.0f : 0.6f};
            plan->quads.push_back(Quad{rgba, x, y, 0.7f, 0.45f, static_cast<float>(i)});
            // Polygon depth is i + (i % 3 − 1) × 0.5: for i = 3 it is 2.5, before quad 3; for i =
            // 4 it is 4, equal to quad 4; for i = 5 it is 5.5, after it.
            plan->polygons.push_back(
                Polygon{{{{x + 0.3f, y}, {x + 0.64f, y + 0.2f}, {x + 0.3f, y + 0.4f}, {x, y + 0.2f}}},
                        {rgba[2], rgba[0], rgba[1], 1.6f - rgba[3]},
                        static_cast<float>(i) + static_cast<float>(i % 3 - 1) * 0.5f});
        }
    // Bounds come from the primitives themselves, so the offset centres the whole crowd in the
    // node.
    plan->bounds = plan_bounds(plan->quads, plan->polygons);
    return plan;
}

// The target's bytes after the painter ran on it, cleared to the map's
// background first.
TEST_F(CanvasGpuTest, TheKeptMapLooksAsTheBatchDrawsItOnTheTarget) {
    // The same background clears the reference and the painted targets, so their bytes can match
    // exactly.
    const gpu::Color background{0.043137256f, 0.050980397f, 0.07058824f, 1.0f};
    // An odd node origin: the kept texture starts a pixel left of the node.
    for (const auto& [name, plan] : {std::pair{"translucent cells", busy_plan()},
                                     {"opaque cells", opaque_plan()},
                                     {"more primitives than one thread writes", crowded_plan()}})
        for (const compositor::Rect node :
             {compositor::Rect{7, 5, 101.5f, 80}, compositor::Rect{0, 0, 128, 96}}) {
            SCOPED_TRACE(name);
            SCOPED_TRACE(node.x);
            // The reference is a batch with the node's scissor, flushed with a load op that keeps
            // the cleared background.
            const gpu::Texture direct = gpu::testing::cleared_target(device, queue, 128, 96, background);
            {
                raster::GpuBatch batch(pipelines_for(device));
                batch.set_scissor(node_scissor(node, 128, 96));
                emit_geometry_tris(*plan, node, batch, 2.5f, -3);
                gpu::CommandEncoder enc = device.create_command_encoder();
                std::move(batch).flush(device, queue, enc, direct.create_view(), 128, 96,
                                       gpu::LoadOp<gpu::Color>::load());
                queue.submit(enc.finish());
            }
            const auto want = gpu::read_texture(device, queue, direct);
            ASSERT_TRUE(want) << want.error();
            const compositor::View<NoMsg> view = build(plan, false, 2.5f, -3);
            // The first pass draws the map and the second can reuse it; both must match the
            // reference byte for byte.
            for (const char* pass : {"drawn", "reused"}) {
                SCOPED_TRACE(pass);
                const gpu::Texture t = gpu::testing::cleared_target(device, queue, 128, 96, background);
                EXPECT_TRUE(gpu_paint(view, t, node).bytes == want->bytes) << "byte for byte";
            }
        }
}

TEST_F(CanvasGpuTest, TheKeptMapIsDrawnAfreshWhenItsInputsChange) {
    const std::shared_ptr<const RenderPlan> plan = busy_plan();
    const compositor::Rect node{8, 8, 112, 80};
    struct Step {
        const char* name;
        std::shared_ptr<const RenderPlan> plan;
        float pan_x;
        compositor::Rect rect;
        std::uint32_t target_width;
        std::uint64_t draws;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Repeating the previous inputs draws nothing, while a change of plan object, pan, node
    // rectangle or target width draws once. The equal plan in another object still draws, so the
    // test expects reuse to follow the plan object, not its contents. After the NaN step,
    // returning to pan 4 with the same node and target draws once again.
    const std::vector<Step> steps{
        {"the first paint", plan, 0, node, 128, 1},
        {"the same inputs", plan, 0, node, 128, 0},
        {"a pan", plan, 4, node, 128, 1},
        {"the same pan again", plan, 4, node, 128, 0},
        {"a node moved", plan, 4, {9, 8, 112, 80}, 128, 1},
        {"a node resized", plan, 4, {9, 8, 100, 80}, 128, 1},
        {"an equal plan in another object", busy_plan(), 4, {9, 8, 100, 80}, 128, 1},
        {"a wider target", plan, 4, {9, 8, 100, 80}, 160, 1},
        // Every primitive is culled: nothing is drawn, and the kept picture
        // of the steps before must not show.
        {"a NaN pan", plan, nan, {9, 8, 100, 80}, 160, 0},
        {"the pan before", plan, 4, {9, 8, 100, 80}, 160, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Each step paints a freshly cleared target, so reuse must still put the kept picture on
        // it to match the reference.
        const gpu::Texture t =
            gpu::testing::cleared_target(device, queue, step.target_width, 96, kMagentaClear);
        const std::uint64_t before = draws();
        const gpu::TextureData got = gpu_paint(build(step.plan, false, step.pan_x, 0), t, step.rect);
        EXPECT_EQ(draws() - before, step.draws);
        // The picture follows the inputs: a batch flushed on a fresh target
        // leaves the same bytes.
        const gpu::Texture fresh =
            gpu::testing::cleared_target(device, queue, step.target_width, 96, kMagentaClear);
        // The reference uses the step's own inputs, so for the NaN pan it is the magenta target
        // alone.
        raster::GpuBatch batch(pipelines_for(device));
        batch.set_scissor(node_scissor(step.rect, step.target_width, 96));
        emit_geometry_tris(*step.plan, step.rect, batch, step.pan_x, 0);
        gpu::CommandEncoder enc = device.create_command_encoder();
        std::move(batch).flush(device, queue, enc, fresh.create_view(), static_cast<float>(step.target_width),
                               96, gpu::LoadOp<gpu::Color>::load());
        queue.submit(enc.finish());
        const auto want = gpu::read_texture(device, queue, fresh);
        ASSERT_TRUE(want) << want.error();
        EXPECT_TRUE(got.bytes == want->bytes);
    }
}

// A plan freed and another made at its address is not the kept one.
TEST_F(CanvasGpuTest, APlanFreedAndRemadeIsDrawnAfresh) {
    const compositor::Rect node{0, 0, 32, 32};
    const gpu::Texture t = gpu::testing::cleared_target(device, queue, 32, 32, kMagentaClear);
    RenderPlan red;
    red.quads = {Quad{kRed, 0, 0, 32, 32, 0}};
    red.bounds = {0, 0, 32, 32};
    // The two plans differ only in colour: if the blue one were taken for the kept red one, the
    // centre would stay red.
    RenderPlan blue = red;
    blue.quads[0].rgba = kBlue;
    (void)gpu_paint(build(std::make_shared<const RenderPlan>(red), false, 0, 0), t, node);
    const std::uint64_t before = draws();
    const gpu::TextureData d =
        gpu_paint(build(std::make_shared<const RenderPlan>(blue), false, 0, 0), t, node);
    EXPECT_EQ(draws() - before, 1u);
    EXPECT_EQ(d.rgba8(16, 16), pixel_of(kBlue));
}

TEST_F(CanvasGpuTest, PipelinesFollowTheDeviceTheyAreHanded) {
    // A second device from the same adapter; second->first is the device and second->second its
    // queue.
    auto second =
        adapter.request_device({"florvane-canvas-second-device", {}, gpu::MemoryHints::Performance});
    ASSERT_TRUE(second) << second.error();
    // Errors the second device reports are collected in the fixture's errors list.
    second->first.on_uncaptured_error([this](const gpu::Error& e) { errors.push_back(e); });

    const raster::GpuPipelines* first = &pipelines_for(device);
    EXPECT_EQ(first->device(), device);
    EXPECT_EQ(&pipelines_for(device), first) << "kept while the device is the same";
    EXPECT_EQ(first->target_format(), gpu::TextureFormat::Rgba8Unorm);
    // pipelines_for keeps one set: asking for the second device replaces it, and asking for the
    // first again replaces it once more.
    EXPECT_EQ(pipelines_for(second->first).device(), second->first);
    EXPECT_EQ(pipelines_for(device).device(), device) << "and made anew for the first again";

    // The painter draws on whichever device it is handed.
    auto plan = std::make_shared<RenderPlan>();
    plan->quads = {Quad{kRed, 0, 0, 8, 8, 0}};
    plan->bounds = {0, 0, 8, 8};
    const gpu::Texture t = gpu::testing::cleared_target(second->first, second->second, 8, 8, kMagentaClear);
    gpu::CommandEncoder enc = second->first.create_command_encoder();
    (*build(plan, false, 0, 0).rare->gpu_painter)(second->first, second->second, enc, t.create_view(),
                                                  {0, 0, 8, 8}, 8, 8);
    second->second.submit(enc.finish());
    const auto d = gpu::read_texture(second->first, second->second, t);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->rgba8(4, 4), pixel_of(kRed));
    // The map kept on the second device is not the first's: back on the
    // first, the same inputs draw afresh.
    const std::uint64_t before = draws();
    const gpu::Texture first_target = gpu::testing::cleared_target(device, queue, 8, 8, kMagentaClear);
    EXPECT_EQ(gpu_paint(build(plan, false, 0, 0), first_target, {0, 0, 8, 8}).rgba8(4, 4), pixel_of(kRed));
    EXPECT_EQ(draws() - before, 1u);
    EXPECT_EQ(pipelines_for(device).device(), device);
    // Waits for the second device's work to finish before it goes out of scope at the end of the
    // test.
    second->first.wait_idle();
}

}  // namespace
}  // namespace florvane
