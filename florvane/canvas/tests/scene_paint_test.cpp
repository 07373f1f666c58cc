// What the vector painters record: the all-vector path, the sprites, the
// glyphs and the over-layer, read back from the scene; and which painters the
// built view carries.
#include <florvane-canvas/paint.hpp>
#include <florvane-canvas/view.hpp>

#include <suite-testing/temp_env.hpp>
#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-raster/huella.hpp>
#include <vossmer-text-draw/draw.hpp>
#include <vossmer-text/typesetter.hpp>
#include <vossmer-theme/theme.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace florvane {
namespace {

namespace compositor = vossmer::compositor;
namespace raster = vossmer::raster;
using compositor::testing::op_kinds;
using compositor::testing::scene_ops;
using compositor::testing::SceneOp;

// One typesetter for every test, built on first use, so all the scenes are shaped with the same
// fonts.
vossmer::text::Typesetter& typesetter() {
    static vossmer::text::Typesetter ts;
    return ts;
}

// Bounds centred on the node's centre: plan points are node points.
constexpr compositor::Rect kNode{100, 50, 200, 100};
// Viewport {100,50,300,150} and node {100,50,200,100} both centre on (200, 100), so with no pan a
// plan point lands on the same node pixel.
constexpr Viewport kCentred{100, 50, 300, 150};

constexpr Rgba kRed{1, 0, 0, 1};
// Half alpha turns into byte 128 through plan_color, so tests compare against plan_color rather
// than the raw floats.
constexpr Rgba kBlue{0, 0, 1, 0.5f};

std::vector<raster::Point> points(std::initializer_list<std::pair<double, double>> list) {
    std::vector<raster::Point> out;
    for (const auto& [x, y] : list)
        out.push_back({float(x), float(y)});  // the scene keeps 32-bit coordinates
    return out;
}

raster::Color colour_of(const SceneOp& op) {
    // An op's first four words are its colour channels.
    return {op.word(0), op.word(1), op.word(2), op.word(3)};
}

TEST(VectorFull, QuadsAndPolygonsByDepthThenSpritesThenGlyphsUnculled) {
    RenderPlan plan;
    plan.bounds = kCentred;
    // A quad far outside the node: nothing is culled on this path.
    plan.quads = {Quad{kRed, 110, 60, 10, 20, 1}, Quad{kRed, -5000, 60, 10, 10, 3}};
    plan.polygons = {Polygon{{{{120, 60}, {130, 70}, {120, 80}, {110, 70}}}, kBlue, 1}};
    plan.sprites = {sprite::Disc{kRed, {150, 100}, 4}};
    plan.glyphs = {Glyph{'A', 200, 100, 12, kRed, 0}};
    raster::Scene scene;
    paint_vector_full(plan, scene, typesetter(), kNode, 3, -2);

    const std::vector<SceneOp> ops = scene_ops(scene);
    // How many glyph ops the 'A' yields depends on shaping, so only the first four kinds are fixed
    // and the rest must all be text.
    ASSERT_EQ(op_kinds(ops), "ffff" + std::string(op_kinds(ops).size() - 4, 't'));
    EXPECT_EQ(ops[0].bounds(), (raster::Rect{113, 58, 123, 78})) << "the quad first at equal depth";
    EXPECT_EQ(ops[1].points, points({{123, 58}, {133, 68}, {123, 78}, {113, 68}})) << "then the polygon";
    EXPECT_EQ(ops[2].bounds(), (raster::Rect{-4997, 58, -4987, 68}));
    // Disc centre (150, 100) plus the pan is (153, 98), and its radius of 4 gives {149, 94, 157,
    // 102}.
    EXPECT_EQ(ops[3].bounds(), (raster::Rect{149, 94, 157, 102})) << "the disc";
    // Every op, the glyphs included, has the identity transform, so the pan is baked into the
    // coordinates.
    for (const SceneOp& op : ops) {
        EXPECT_EQ(op.transform, raster::Affine::identity());
        EXPECT_EQ(op.style, raster::Style::fill(raster::FillRule::non_zero));
    }
    EXPECT_EQ(colour_of(ops[0]), plan_color(kRed));
    EXPECT_EQ(colour_of(ops[1]), plan_color(kBlue)) << "straight alpha, quantised";
}

TEST(Sprites, ListOrderAndTooShortPathsSkipped) {
    RenderPlan plan;
    // A fill needs at least three points and a stroke at least two; shorter ones record nothing
    // and drop out of the op list.
    plan.sprites = {
        sprite::Fill{{{0, 0}, {5, 5}}, kRed},               // 2 points: nothing
        sprite::Stroke{{{1, 1}}, kRed, 3},                  // 1 point: nothing
        sprite::Stroke{{{0, 0}, {10, 0}}, kBlue, 2.5f},     // one open segment
        sprite::Fill{{{0, 0}, {4, 0}, {4, 4}}, kBlue},      // a closed triangle
        sprite::Disc{kRed, {2, 3}, 1.5f},                   // a circle
        sprite::Stroke{{{0, 0}, {1, 1}, {2, 0}}, kRed, 1},  // a polyline
    };
    raster::Scene scene;
    paint_sprites(plan, scene, 10, 20);
    const std::vector<SceneOp> ops = scene_ops(scene);
    // The four sprites that remain keep their list order: stroke, fill, fill (the disc), stroke.
    ASSERT_EQ(op_kinds(ops), "sffs");

    EXPECT_EQ(ops[0].points, points({{10, 20}, {20, 20}}));
    // Strokes use round joins and caps, a miter limit of 4 and the sprite's own width.
    EXPECT_EQ(ops[0].style.join(), raster::Join::round);
    EXPECT_EQ(ops[0].style.start_cap(), raster::Cap::round);
    EXPECT_EQ(ops[0].style.end_cap(), raster::Cap::round);
    EXPECT_EQ(ops[0].style.miter_limit(), 4.0f);
    EXPECT_EQ(ops[0].style.width(), 2.5f);
    EXPECT_EQ(ops[0].data.at(4), 0u) << "no dashes";
    EXPECT_EQ(colour_of(ops[0]), plan_color(kBlue));

    EXPECT_EQ(ops[1].points, points({{10, 20}, {14, 20}, {14, 24}}));
    EXPECT_EQ(ops[1].style, raster::Style::fill(raster::FillRule::non_zero));
    // Disc (2, 3) with radius 1.5, moved by (10, 20), gives {10.5, 21.5, 13.5, 24.5}.
    EXPECT_EQ(ops[2].bounds(), (raster::Rect{10.5, 21.5, 13.5, 24.5}));
    EXPECT_EQ(ops[3].points, points({{10, 20}, {11, 21}, {12, 20}}));
    for (const SceneOp& op : ops)
        EXPECT_EQ(op.transform, raster::Affine::identity());
}

// The scene that `draw_block` records for one character.
raster::Scene one_block(const std::string& text, double x, double y, float size, const Rgba& rgba) {
    raster::Scene scene;
    vossmer::text::draw_block(scene, typesetter(),
                              {.family = std::nullopt,
                               .max_width = std::nullopt,
                               .text = text,
                               .color = vossmer::to_run_brush(plan_color(rgba)),
                               .x = x,
                               .y = y,
                               .font_size = size,
                               .line_height = 1.0f});
    return scene;
}

TEST(Glyphs, OneBlockPerGlyphAtItsSizeAndTheOffsetUnculled) {
    RenderPlan plan;
    plan.glyphs = {
        Glyph{U'\U0001D11E', 5, 6, 20, kRed, 0},  // four UTF-8 bytes
        Glyph{U'é', 30, 6, 10, kBlue, 0},         // two
        Glyph{'x', -9000, 7000, 14, kRed, 0},     // far outside any node
    };
    raster::Scene scene;
    // Positions are the glyph's x and y plus (100.5, 50): (5, 6) goes to (105.5, 56) and (-9000,
    // 7000) to (-8899.5, 7050).
    paint_glyphs(plan, scene, typesetter(), 100.5, 50);

    raster::Scene want;
    want.append(one_block("\U0001D11E", 105.5, 56, 20, kRed));
    want.append(one_block("é", 130.5, 56, 10, kBlue));
    want.append(one_block("x", -8899.5, 7050, 14, kRed));
    // The scenes are compared through huella_escena rather than op by op, so the glyph encoding
    // must match exactly.
    EXPECT_EQ(raster::huella::huella_escena(scene), raster::huella::huella_escena(want));
    EXPECT_EQ(op_kinds(scene_ops(scene)), "ttt");

    const raster::Resources& res = scene.encoding().resources;
    // One glyph run per plan glyph, each keeping its own font size.
    ASSERT_EQ(res.glyph_runs.size(), 3u);
    EXPECT_EQ(res.glyph_runs[0].glyphs_end - res.glyph_runs[0].glyphs_start, 1u)
        << "the four-byte code point is one character";
    EXPECT_EQ(res.glyph_runs[0].font_size, 20.0f);
    EXPECT_EQ(res.glyph_runs[1].font_size, 10.0f);
}

TEST(Glyphs, ACodePointOutsideUnicodeIsTheReplacementCharacter) {
    RenderPlan plan;
    // 0x110000 lies past the last Unicode code point and 0xD800 is a surrogate; both are drawn as
    // U+FFFD.
    plan.glyphs = {Glyph{0x110000, 0, 0, 12, kRed, 0}, Glyph{0xD800, 0, 0, 12, kRed, 0}};
    raster::Scene scene;
    paint_glyphs(plan, scene, typesetter(), 0, 0);
    raster::Scene want;
    want.append(one_block("\uFFFD", 0, 0, 12, kRed));
    want.append(one_block("\uFFFD", 0, 0, 12, kRed));
    EXPECT_EQ(raster::huella::huella_escena(scene), raster::huella::huella_escena(want));
}

// An empty message type, since these views never send anything.
struct NoMsg {};

TEST(CanvasView, TheSwitchChoosesThePaintersAtEachBuild) {
    const auto plan = std::make_shared<const RenderPlan>();
    const raster::Color background = vossmer::to_raster(vossmer::theme::rgba8(11, 13, 18, 255));
    struct Case {
        const char* name;
        std::optional<std::string> legacy;
        bool gpu;
    };
    // The same process, one build after the other: each sees the switch as it is then.
    const std::vector<Case> cases{{"unset", std::nullopt, true},
                                  {"empty", "", false},
                                  {"\"0\"", "0", false},
                                  {"unset again", std::nullopt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const suite::testing::ScopedEnv env("FLORVANE_RENDER_LEGACY", c.legacy);
        // Each build reads the variable again, so the same process can switch paths between
        // builds.
        const compositor::View<NoMsg> view = canvas_view_arc<NoMsg>(plan, background, 1, 2);
        EXPECT_EQ(view.attrs.style.size.width, vossmer::layout::Dimension::percent(1.0f));
        EXPECT_EQ(view.attrs.style.size.height, vossmer::layout::Dimension::percent(1.0f));
        EXPECT_EQ(view.attrs.background, background);
        EXPECT_TRUE(view.child_views.empty());
        // Unset means the GPU path: no scene painter, plus a rare block holding the GPU and
        // over-layer painters; set, even to "" or "0", means the all-vector scene painter and no
        // rare block.
        EXPECT_EQ(view.attrs.painter == nullptr, c.gpu);
        ASSERT_EQ(view.rare != nullptr, c.gpu);
        if (c.gpu) {
            EXPECT_NE(view.rare->gpu_painter, nullptr);
            EXPECT_NE(view.rare->over_painter, nullptr);
        }
    }
    // Once each view is destroyed, the count is back to the test's own reference, so the painters
    // had shared the plan and let it go.
    EXPECT_EQ(plan.use_count(), 1) << "the painters' references went with the views";
    // A nullopt background leaves the view without one.
    EXPECT_FALSE(canvas_view_arc<NoMsg>(plan, std::nullopt, 0, 0).attrs.background);
}

// The painters as the runtime calls them, taken from a built view.
struct Built {
    compositor::View<NoMsg> view;
    const compositor::Painter& scene_painter() const { return view.attrs.painter; }
    const compositor::Painter& over_painter() const { return view.rare->over_painter; }
};

Built build(std::shared_ptr<const RenderPlan> plan, bool legacy) {
    // An empty value counts as set, so it selects the legacy path; nullopt leaves the variable
    // unset.
    const suite::testing::ScopedEnv env("FLORVANE_RENDER_LEGACY",
                                        legacy ? std::optional<std::string>("") : std::nullopt);
    // The pan (3, -2) matches the one used in the direct painter tests.
    return {canvas_view_arc<NoMsg>(std::move(plan), std::nullopt, 3, -2)};
}

TEST(OverPainter, SpritesThenGlyphsInsideTheNode) {
    auto plan = std::make_shared<RenderPlan>();
    plan->bounds = kCentred;
    plan->quads = {Quad{kRed, 110, 60, 10, 20, 1}};  // the GPU painter's
    plan->sprites = {sprite::Disc{kRed, {150, 100}, 4}, sprite::Fill{{{0, 0}, {4, 0}, {4, 4}}, kBlue}};
    plan->glyphs = {Glyph{'A', 290, 100, 30, kRed, 0}};  // crossing the node's right edge
    const Built built = build(plan, false);
    raster::Scene scene;
    (*built.over_painter())(scene, typesetter(), kNode);

    const std::vector<SceneOp> ops = scene_ops(scene);
    // The parentheses enclose a clip layer: the clip is pushed first, then the disc, the triangle
    // and the glyph, and the layer is closed last; the quad belongs to the GPU painter and is
    // absent.
    ASSERT_EQ(op_kinds(ops), "(fft)");
    EXPECT_EQ(ops[0].bounds(), (raster::Rect{100, 50, 300, 150})) << "clipped to the node";
    EXPECT_EQ(ops[1].bounds(), (raster::Rect{149, 94, 157, 102}));
    // The triangle (0,0), (4,0), (4,4) moved by the pan (3, -2).
    EXPECT_EQ(ops[2].points, points({{3, -2}, {7, -2}, {7, 2}}));

    raster::Scene timed;
    // Called directly with the same node and pan, it must record the same scene as the painter
    // taken from the view.
    bench::over_layer(*plan, timed, typesetter(), kNode, 3, -2);
    EXPECT_EQ(raster::huella::huella_escena(timed), raster::huella::huella_escena(scene))
        << "the bench entry draws what the painter draws";
}

TEST(EmptyPlan, TheVectorPaintersRecordNothing) {
    const auto empty = std::make_shared<const RenderPlan>();
    RenderPlan geometry_only;
    geometry_only.quads = {Quad{kRed, 0, 0, 1, 1, 0}};
    // A null plan and a plan with only quads both give an empty scene, and for the over-layer that
    // means not even a clip layer.
    for (const auto& [name, plan, legacy] :
         {std::tuple{"empty, over-layer", empty, false}, std::tuple{"empty, all-vector", empty, true},
          std::tuple{"no sprites or glyphs, over-layer", std::make_shared<const RenderPlan>(geometry_only),
                     false},
          std::tuple{"no plan, over-layer", std::shared_ptr<const RenderPlan>(), false},
          std::tuple{"no plan, all-vector", std::shared_ptr<const RenderPlan>(), true}}) {
        SCOPED_TRACE(name);
        const Built built = build(plan, legacy);
        raster::Scene scene;
        (*(legacy ? built.scene_painter() : built.over_painter()))(scene, typesetter(), kNode);
        EXPECT_TRUE(scene.empty());
    }
}

}  // namespace
}  // namespace florvane
