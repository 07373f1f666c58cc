/*
 * Tests rango::paint_range, which walks a flat array of nodes and paints a given index range into
 * a scene. A node's subtree_end is the index one past its last descendant, and layers a node opens
 * are closed there or at the end of the range. The cases cover the order of paint steps,
 * over-layer roots, the background chosen from the hover and drop indices, sticky shifts, shadows,
 * the opacity clamp, borders, radii, centred text, node transforms, image fits and bad clip paths.
 * Most checks compare op_kinds strings or decoded words of single operations.
 */
#include "vossmer-compositor/render/rango.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <vossmer-compositor-testing/scene_ops.hpp>
#include <vossmer-text-draw/draw.hpp>
#include <vossmer-text/typesetter.hpp>

#include "../test_msg.hpp"

namespace vossmer::compositor {
namespace {

using raster::Affine;
using testing::op_kinds;
using testing::scene_ops;
using testing::SceneOp;
using Node = MountedNode<testing::Msg>;

constexpr raster::Color red{1, 0, 0, 1};
constexpr raster::Color green{0, 1, 0, 1};
constexpr raster::Color blue{0, 0, 1, 1};

raster::Image pixels(std::uint32_t w, std::uint32_t h) {
    // Every byte is 255, so the image is opaque white of size w × h.
    return raster::Image::from_rgba8(std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255), w, h);
}

// A flat tree built by hand: node i has layout id i + 1 and the given rect
// (none when absent) and subtree end.
struct Tree {
    std::vector<Node> nodes;
    ComputedLayout layout;

    // Node i gets layout id i + 1. A node without a rect has no layout entry at all. The caller
    // supplies subtree_end as one past the node's last descendant.
    Node& add(std::optional<Rect> rect, std::size_t subtree_end) {
        Node& n = nodes.emplace_back();
        n.layout_node = layout::NodeId::from_raw(nodes.size());
        n.subtree_end = subtree_end;
        if (rect) layout.rects.insert_or_assign(n.layout_node.raw(), *rect);
        return n;
    }
};

struct Painted {
    raster::Scene scene;
    std::vector<SceneOp> ops;
};

class PaintRange : public ::testing::Test {
  protected:
    std::unique_ptr<Painted> paint(const Tree& t, std::size_t start, std::size_t end,
                                   std::optional<std::size_t> hovered = {},
                                   std::optional<std::size_t> drop = {}) {
        auto out = std::make_unique<Painted>();
        Affine transform;
        rango::paint_range(out->scene, t.nodes, t.layout, ts, hovered, drop, start, end, transform);
        out->ops = scene_ops(out->scene);
        // Every paint, whatever its range, must leave no clip open in the encoding.
        EXPECT_EQ(out->scene.encoding().n_open_clips, 0u);
        return out;
    }
    std::unique_ptr<Painted> paint(const Tree& t) { return paint(t, 0, t.nodes.size()); }

    text::Typesetter ts;
};

// A run of glyph operations counts as one "t".
std::string kinds(const std::vector<SceneOp>& ops) {
    std::string k = op_kinds(ops), out;
    for (char c : k)
        if (c != 't' || out.empty() || out.back() != 't') out += c;
    return out;
}

raster::Color fill_colour(const SceneOp& op) {
    // A fill's first four words are its red, green, blue and alpha.
    return {op.word(0), op.word(1), op.word(2), op.word(3)};
}

TEST_F(PaintRange, StepsInOrderAndLayersCloseAtSubtreeEnd) {
    Tree t;
    // subtree_end 2 makes node 1 its only child, and node 2 is the next sibling.
    Node& n = t.add(Rect{10, 10, 100, 50}, 2);
    auto under = std::make_shared<raster::Scene>();
    under->fill(raster::FillRule::non_zero, Affine{}, green, std::nullopt, raster::Rect{0, 0, 1, 1});
    n.underlay = under;
    RareAttrs& rare = n.rare_mut();
    rare.blend = raster::BlendMode{raster::Mix::multiply, raster::Compose::src_over};
    n.alpha = 0.5f;
    rare.mask_image = pixels(2, 2);
    rare.shadow = ShadowSpec{red, 3, 1, 1, 0};
    rare.effects = {Effect{Effect::DropShadow{ShadowSpec{blue, 2, 0, 0, 0}}}};
    n.background = red;
    rare.border = BorderSpec{blue, 2};
    rare.image = pixels(4, 4);
    n.painter = make_handler<PainterFn>([](raster::Scene& s, text::Typesetter&, const Rect& r) {
        s.fill(raster::FillRule::non_zero, Affine{}, green, std::nullopt,
               raster::Rect::from_xywh(r.x, r.y, r.w, r.h));
    });
    n.text = TextSpec{};
    n.text->text = "Hola";
    n.text->size = 12;
    n.clip = true;
    t.add(Rect{20, 20, 10, 10}, 2).background = green;
    t.add(Rect{0, 0, 5, 5}, 3).background = blue;

    const auto p = paint(t);
    const std::string want = std::string("f")  // underlay
                             + "((("           // blend, opacity, mask content
                             + "bb"            // shadow, effect shadow
                             + "f"             // background
                             + "s"             // border
                             + "(i)"           // image in its rounded clip
                             + "f"             // painter
                             + "t"             // text
                             + "("             // clip for the descendants
                             + "f"             // the child
                             + ")"             // clip closed at subtree_end
                             + "(i)"           // the mask, drawn as the content layer closes
                             + ")))"           // content, opacity, blend
                             + "f";            // the next sibling
    EXPECT_EQ(kinds(p->ops), want);
    // ops[1] is the blend layer push and ops[2] the opacity push, in the order listed in want.
    EXPECT_EQ(p->ops[1].blend().mix, raster::Mix::multiply);
    EXPECT_EQ(p->ops[2].alpha(), 0.5f);
    const auto& ops = p->ops;
    // Starting at index 10 passes the three layers opened first and the image's clip. The match is
    // therefore the luminance mask pushed as the content layer closes.
    const auto mask = std::find_if(ops.begin() + 10, ops.end(), [](const SceneOp& op) {
        return op.kind == SceneOp::Kind::push && op.layer_kind() == raster::LayerKind::luminance_mask;
    });
    ASSERT_NE(mask, ops.end());
    // The last op is the sibling's blue fill, so painting continues after all three layers have
    // closed.
    EXPECT_EQ(fill_colour(ops.back()), blue);
}

TEST_F(PaintRange, OverLayerRootPaintsOnlyWhenItStartsTheRange) {
    Tree t;
    t.add(Rect{0, 0, 100, 100}, 4).background = red;
    // Node 1 is an over-layer root whose subtree holds node 2. Painting the whole range skips both
    // nodes, while a range starting at index 1 paints them.
    Node& over = t.add(Rect{0, 0, 50, 50}, 3);
    over.over_layer = true;
    over.background = green;
    t.add(Rect{0, 0, 10, 10}, 3).background = green;
    t.add(Rect{50, 50, 10, 10}, 4).background = blue;

    const auto whole = paint(t);
    ASSERT_EQ(kinds(whole->ops), "ff");
    EXPECT_EQ(fill_colour(whole->ops[0]), red);
    EXPECT_EQ(fill_colour(whole->ops[1]), blue);
    const auto layer = paint(t, 1, 3);
    ASSERT_EQ(kinds(layer->ops), "ff");
    EXPECT_EQ(fill_colour(layer->ops[0]), green);
}

TEST_F(PaintRange, BackgroundColourRules) {
    struct Case {
        const char* name;
        bool hovered, drop;
        std::optional<raster::Color> background, hover, drop_bg;
        bool gradient;
        char kind;  // f colour, g gradient, 0 nothing
        raster::Color colour;
    };
    const raster::Color none{};
    // The rows show the precedence. A drop target uses the drop colour, then the hover colour,
    // then the background colour. A hovered node uses hover, then background, then gradient.
    // Otherwise the gradient beats the background.
    const Case cases[] = {
        {"plain background", false, false, red, green, blue, false, 'f', red},
        {"gradient beats the plain background", false, false, red, green, blue, true, 'g', none},
        {"hovered: the hover colour beats the gradient", true, false, red, green, blue, true, 'f', green},
        {"hovered without hover colour: the plain background", true, false, red, {}, blue, true, 'f', red},
        {"hovered with neither: the gradient", true, false, {}, {}, blue, true, 'g', none},
        {"drop target: the drop colour first", false, true, red, green, blue, true, 'f', blue},
        {"drop target: then the hover colour", false, true, red, green, {}, true, 'f', green},
        {"drop target: then the background", false, true, red, {}, {}, true, 'f', red},
        {"drop target and hovered: the drop rules", true, true, red, green, blue, false, 'f', blue},
        {"nothing to paint", true, true, {}, {}, {}, false, '0', none},
    };
    raster::Gradient gradient;
    gradient.kind = raster::LinearGradient{{0, 0}, {1, 0}};
    gradient.stops = {raster::ColorStop::srgb(0, red), raster::ColorStop::srgb(1, blue)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        Node& n = t.add(Rect{10, 20, 30, 40}, 1);
        n.background = c.background;
        n.hover_background = c.hover;
        n.rare_mut().drop_background = c.drop_bg;
        if (c.gradient) n.rare_mut().background_gradient = gradient;
        // Index 0, the only node, is passed as the hovered or drop index.
        const auto p = paint(t, 0, 1, c.hovered ? std::optional<std::size_t>(0) : std::nullopt,
                             c.drop ? std::optional<std::size_t>(0) : std::nullopt);
        if (c.kind == '0') {
            EXPECT_TRUE(p->ops.empty());
            continue;
        }
        ASSERT_EQ(p->ops.size(), 1u);
        EXPECT_EQ(op_kinds(p->ops), std::string(1, c.kind == 'f' ? 'f' : 'g'));
        if (c.kind == 'f') {
            EXPECT_EQ(fill_colour(p->ops[0]), c.colour);
        }
        if (c.kind == 'g') {
            // The brush transform maps the unit square onto the node box.
            const auto& d = p->ops[0].data;
            ASSERT_EQ(d.size(), 3u + 4u + 7u);
            EXPECT_EQ(d[7], 1u);
            const float m[6] = {p->ops[0].word(8),  p->ops[0].word(9),  p->ops[0].word(10),
                                p->ops[0].word(11), p->ops[0].word(12), p->ops[0].word(13)};
            // The matrix 30, 0, 0, 40, 10, 20 scales by the box size and moves to its corner (10,
            // 20). The gradient's line from (0, 0) to (1, 0) therefore runs across the box's
            // width.
            EXPECT_EQ(std::vector<float>(m, m + 6), (std::vector<float>{30, 0, 0, 40, 10, 20}));
        }
    }
}

TEST_F(PaintRange, StickyShiftsAgainstTheClippingAncestor) {
    struct Case {
        const char* name;
        StickyOffsets sticky;
        Rect rect;
        double dx, dy;
    };
    // The clipping container spans 10..110 on both axes, and offsets read top, right, bottom,
    // left. Top 10 needs y ≥ 20, so y 15 moves down 5. A bottom edge at 130 moves up 20. Left 20
    // pulls x 0 to 30. Right 4 pulls the right edge from 160 to 106, a shift of −54.
    const Case cases[] = {
        {"top offset already holds", {10.0f, {}, {}, {}}, {0, 50, 10, 10}, 0, 0},
        {"top offset pulls down", {10.0f, {}, {}, {}}, {0, 15, 10, 10}, 0, 5},
        {"past the bottom moves up by the overlap", {{}, {}, 0.0f, {}}, {0, 110, 10, 20}, 0, -20},
        {"bottom offset inside holds", {{}, {}, 5.0f, {}}, {0, 50, 10, 10}, 0, 0},
        {"top wins over bottom", {20.0f, {}, 0.0f, {}}, {0, 0, 10, 200}, 0, 30},
        {"left and right", {{}, 4.0f, {}, 20.0f}, {0, 50, 10, 10}, 30, 0},
        {"right alone", {{}, 4.0f, {}, {}}, {150, 50, 10, 10}, -54, 0},
        {"a NaN offset does not pull",
         {std::numeric_limits<float>::quiet_NaN(), {}, {}, {}},
         {0, 15, 10, 10},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        Node& container = t.add(Rect{10, 10, 100, 100}, 3);
        container.clip = true;
        Node& s = t.add(c.rect, 3);
        s.rare_mut().sticky = c.sticky;
        s.background = red;
        // Node 2 shares the rect and sits inside the sticky node's subtree.
        t.add(c.rect, 3).background = green;  // a child moves with it
        const auto p = paint(t);
        ASSERT_EQ(kinds(p->ops), "(ff)");
        for (int i : {1, 2}) {
            // The sticky node's fill and its child's fill carry the same shift.
            EXPECT_EQ(p->ops[i].transform, Affine::translate(c.dx, c.dy));
        }
    }
    // Without a clipping ancestor the container is the whole plane.
    Tree t;
    Node& s = t.add(Rect{0, -5, 10, 10}, 1);
    s.rare_mut().sticky = StickyOffsets{0.0f, {}, 0.0f, {}};
    s.background = red;
    // Top offset 0 pulls y −5 to 0, a shift of 5. The bottom offset does not pull up here.
    EXPECT_EQ(paint(t)->ops.at(0).transform, Affine::translate(0, 5));
}

TEST_F(PaintRange, EffectShadowsLastFirstAfterTheShadow) {
    Tree t;
    Node& n = t.add(Rect{0, 0, 40, 20}, 1);
    n.radius = 4;
    RareAttrs& rare = n.rare_mut();
    rare.shadow = ShadowSpec{green, 1, 2, 3, 1};
    rare.effects = {Effect{Effect::DropShadow{ShadowSpec{red, 2, 0, 0, 0}}}, Effect{Effect::Blur{3}},
                    Effect{Effect::DropShadow{ShadowSpec{blue, 2, 0, 0, -10}}},
                    Effect{Effect::DropShadow{ShadowSpec{{1, 1, 1, 0}, 2, 0, 0, 0}}}};
    const auto p = paint(t);
    ASSERT_EQ(op_kinds(p->ops), "bbb");
    const auto words = [](const SceneOp& op) {
        std::vector<double> v;
        for (std::size_t i = 0; i < op.data.size(); ++i)
            v.push_back(op.word(i));
        return v;
    };
    // Colour, rect, radius, deviation.
    EXPECT_EQ(words(p->ops[0]), (std::vector<double>{0, 1, 0, 1, 1, 2, 43, 24, 5, 1}));
    // Effects are drawn last first, and the transparent fourth effect draws nothing. Blue's spread
    // −10 shrinks the box to (10, 10, 30, 10) and floors the radius at 0, and the blur adds no op.
    EXPECT_EQ(words(p->ops[1]), (std::vector<double>{0, 0, 1, 1, 10, 10, 30, 10, 0, 2}));
    EXPECT_EQ(words(p->ops[2]), (std::vector<double>{1, 0, 0, 1, 0, 0, 40, 20, 4, 2}));

    // Empty boxes cast no shadow.
    Tree empty;
    Node& e = empty.add(Rect{0, 0, 0, 20}, 1);
    e.rare_mut().shadow = ShadowSpec{green, 1, 0, 0, 0};
    EXPECT_TRUE(paint(empty)->ops.empty());
}

TEST_F(PaintRange, OpacityIsClamped) {
    for (const auto& [alpha, want] : {std::pair{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}}) {
        SCOPED_TRACE(alpha);
        Tree t;
        t.add(Rect{0, 0, 10, 10}, 1).alpha = alpha;
        const auto p = paint(t);
        ASSERT_EQ(op_kinds(p->ops), "()");
        // The value is clamped into [0, 1], and the layer still opens over the node's box even
        // with nothing inside it.
        EXPECT_EQ(p->ops[0].alpha(), want);
        EXPECT_EQ(p->ops[0].bounds(), (raster::Rect{0, 0, 10, 10}));
    }
}

bool has_point(const SceneOp& op, raster::Point p) {
    return std::any_of(op.points.begin(), op.points.end(), [&](const raster::Point& q) {
        // Points are compared within 1e-4 rather than exactly.
        return std::abs(q.x - p.x) < 1e-4 && std::abs(q.y - p.y) < 1e-4;
    });
}

TEST_F(PaintRange, BorderStrokesInsideTheBox) {
    Tree t;
    Node& n = t.add(Rect{0, 0, 100, 40}, 1);
    n.radius = 10;
    n.rare_mut().border = BorderSpec{red, 4};
    const auto p = paint(t);
    ASSERT_EQ(op_kinds(p->ops), "s");
    const SceneOp& s = p->ops[0];
    // The 4 px stroke runs on a path inset by half its width, 2. Radius 10 − 2 = 8 puts the top
    // arc's start at (10, 2) and the left edge's end at (2, 38 − 8 = 30).
    EXPECT_EQ(s.bounds(), (raster::Rect{2, 2, 98, 38}));
    EXPECT_TRUE(has_point(s, {10, 2}));  // radius 8
    EXPECT_TRUE(has_point(s, {2, 30}));
    EXPECT_EQ(s.style.width(), 4.0f);
    EXPECT_EQ(s.style.join(), raster::Join::round);
    EXPECT_EQ(s.style.start_cap(), raster::Cap::round);
    EXPECT_EQ(s.style.miter_limit(), 4.0f);

    // No border on an empty box, a zero width or a transparent colour.
    for (auto [rect, border] : {std::pair{Rect{0, 0, 100, 0}, BorderSpec{red, 4}},
                                {Rect{0, 0, 100, 40}, BorderSpec{red, 0}},
                                {Rect{0, 0, 100, 40}, BorderSpec{{1, 0, 0, 0}, 4}}}) {
        Tree none;
        none.add(rect, 1).rare_mut().border = border;
        EXPECT_TRUE(paint(none)->ops.empty());
    }
}

TEST_F(PaintRange, CornerRadiiAreLimitedToHalfTheShorterSide) {
    Tree t;
    Node& n = t.add(Rect{0, 0, 40, 20}, 1);
    n.background = red;
    n.rare_mut().corner_radii = std::array<double, 4>{50, 50, 50, 50};
    const auto p = paint(t);
    ASSERT_EQ(op_kinds(p->ops), "f");
    // Radii of 50 are capped at 10, so the top edge starts at x 10 and the bottom edge reaches x
    // 40 − 10 = 30.
    EXPECT_EQ(p->ops[0].bounds(), (raster::Rect{0, 0, 40, 20}));
    EXPECT_TRUE(has_point(p->ops[0], {10, 0}));
    EXPECT_TRUE(has_point(p->ops[0], {30, 20}));
}

TEST_F(PaintRange, CentredTextSitsInTheMiddle) {
    Tree t;
    Node& n = t.add(Rect{5, 100, 200, 40}, 1);
    n.text = TextSpec{};
    n.text->text = "Centro";
    n.text->size = 10;
    n.text->line_height = 1.2f;
    n.text->color = blue;
    n.text->align = text::TextAlignment::Center;
    const auto p = paint(t);

    const text::Layout layout =
        ts.layout_clamped("Centro", 10, 201.0f, text::TextAlignment::Center, 1.2f, false, std::nullopt, 400,
                          std::nullopt, false, false, false, 0, 0, false, "", "", 100);
    // The height is 10 × 1.2 = 12. Centring it in the 40 px box puts it at y 100 + (40 − 12) / 2 =
    // 114.
    ASSERT_NEAR(layout.height(), 12.0f, 1e-4);
    raster::Scene want;
    text::draw_layout_xf(want, layout, text::RunBrush{0, 0, 1, 1}, Affine::translate(5, 114));
    const auto& got_runs = p->scene.encoding().resources.glyph_runs;
    const auto& want_runs = want.encoding().resources.glyph_runs;
    ASSERT_FALSE(want_runs.empty());
    ASSERT_EQ(got_runs.size(), want_runs.size());
    for (std::size_t i = 0; i < got_runs.size(); ++i)
        EXPECT_EQ(got_runs[i].transform, want_runs[i].transform);
    // Glyph run transforms and the draw data must both match the reference exactly.
    EXPECT_EQ(p->scene.encoding().draw_data, want.encoding().draw_data);
}

TEST_F(PaintRange, NodeTransformAppliesToTheSubtreeAboutTheCentre) {
    Tree t;
    Node& n = t.add(Rect{10, 20, 100, 40}, 2);
    n.rare_mut().transform = Affine::scale(2, 2);
    n.background = red;
    n.painter = make_handler<PainterFn>([](raster::Scene& s, text::Typesetter&, const Rect& r) {
        EXPECT_EQ(r, (Rect{10, 20, 100, 40}));
        s.fill(raster::FillRule::non_zero, Affine{}, green, std::nullopt, raster::Rect{0, 0, 1, 1});
    });
    t.add(Rect{20, 30, 5, 5}, 2).background = green;
    t.add(Rect{0, 0, 5, 5}, 3).background = blue;
    const auto p = paint(t);
    ASSERT_EQ(op_kinds(p->ops), "ffff");
    // The node box 10,20,100,40 has its centre at (60, 40).
    const Affine about_centre = Affine::translate(60, 40) * Affine::scale(2, 2) * Affine::translate(-60, -40);
    EXPECT_EQ(p->ops[0].transform, about_centre);
    EXPECT_EQ(p->ops[1].transform, Affine{});  // the painter draws as it likes
    EXPECT_EQ(p->ops[2].transform, about_centre);
    // The sibling lies outside the node's subtree, so it keeps the identity transform.
    EXPECT_EQ(p->ops[3].transform, Affine{});
}

TEST_F(PaintRange, NodeWithoutRectDrawsNothingButItsChildrenPaint) {
    Tree t;
    Node& n = t.add(std::nullopt, 2);
    n.background = red;
    n.alpha = 0.5f;
    n.clip = true;
    t.add(Rect{0, 0, 5, 5}, 2).background = green;
    const auto p = paint(t);
    // With no layout rect the node draws no background and opens no opacity or clip layer, but its
    // child still paints.
    ASSERT_EQ(op_kinds(p->ops), "f");
    EXPECT_EQ(fill_colour(p->ops[0]), green);
}

TEST_F(PaintRange, LayersOpenAtTheEndOfTheRangeAreClosed) {
    Tree t;
    Node& n = t.add(Rect{0, 0, 50, 50}, 3);
    n.alpha = 0.5f;
    n.clip = true;
    n.rare_mut().mask_image = pixels(1, 1);
    t.add(Rect{0, 0, 5, 5}, 3).background = green;
    t.add(Rect{0, 0, 5, 5}, 3).background = green;
    // The range ends at 2, before node 0's subtree_end of 3, so paint_range itself closes the
    // layers that are still open.
    const auto p = paint(t, 0, 2);
    // Innermost first: the clip, then the masked content, then the opacity.
    EXPECT_EQ(op_kinds(p->ops), "(((f)(i)))");
}

TEST_F(PaintRange, EveryNestedClipClipsAndImagesKeepTheirRoundedClip) {
    Tree t;
    for (std::size_t i = 0; i < 4; ++i) {
        // Node i is inset by i on each side, so its bounds run from i to i + 100 − 2i = 100 − i.
        Node& n = t.add(Rect{float(i), float(i), 100.0f - 2 * float(i), 100.0f - 2 * float(i)}, 5);
        n.clip = true;
    }
    Node& img = t.add(Rect{10, 10, 20, 10}, 5);
    img.radius = 3;
    img.rare_mut().image = pixels(4, 2);
    const auto p = paint(t);
    ASSERT_EQ(op_kinds(p->ops), "(((((i)))))");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(p->ops[i].bounds(), (raster::Rect{double(i), double(i), 100.0 - i, 100.0 - i}));
    // Radius 3 on the image's rounded clip puts the top edge's start at x 10 + 3 = 13.
    EXPECT_TRUE(has_point(p->ops[4], {13, 10}));
}

TEST_F(PaintRange, ImageFits) {
    // A 20 × 10 image in a 40 × 40 box at (100, 200).
    struct Case {
        ImageFit fit;
        Affine want;
    };
    // Contain scales by min(40/20, 40/10) = 2 to 40 × 20, centred at y 200 + 10 = 210; automatic
    // matches contain here. Cover scales by 4 to 80 × 40, centred at x 100 − 20 = 80. Fill scales
    // each axis apart, by (2, 4). Natural keeps 20 × 10, centred at (110, 215).
    const Case cases[] = {
        {ImageFit::contain, Affine::translate(100, 210) * Affine::scale(2, 2)},
        {ImageFit::automatic, Affine::translate(100, 210) * Affine::scale(2, 2)},
        {ImageFit::cover, Affine::translate(80, 200) * Affine::scale(4, 4)},
        {ImageFit::fill, Affine::translate(100, 200) * Affine::scale(2, 4)},
        {ImageFit::natural, Affine::translate(110, 215)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fit));
        Tree t;
        Node& n = t.add(Rect{100, 200, 40, 40}, 1);
        n.rare_mut().image = pixels(20, 10);
        n.rare_mut().image_fit = c.fit;
        const auto p = paint(t);
        ASSERT_EQ(op_kinds(p->ops), "(i)");
        EXPECT_EQ(p->ops[1].transform, c.want);
        EXPECT_EQ(p->ops[1].bounds(), (raster::Rect{0, 0, 20, 10}));
    }
    Tree zero;
    zero.add(Rect{0, 0, 40, 40}, 1).rare_mut().image = pixels(0, 10);
    // A zero-width image draws nothing, not even its clip layer.
    EXPECT_TRUE(paint(zero)->ops.empty());
}

TEST_F(PaintRange, MalformedClipPathClipsNothing) {
    Tree t;
    Node& n = t.add(Rect{0, 0, 50, 50}, 2);
    n.clip = true;
    // "M 0 0 L" has no point after L. No clip layer opens, and the child's fill appears unclipped.
    n.rare_mut().clip_path = "M 0 0 L";
    t.add(Rect{0, 0, 5, 5}, 2).background = green;
    EXPECT_EQ(op_kinds(paint(t)->ops), "f");
}

}  // namespace
}  // namespace vossmer::compositor
