// Painted node ranges rendered on the CPU and compared with small committed
// pictures: decoration, image fits and text; each clip shape; masks.

#include <functional>

#include <gtest/gtest.h>

#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include "../test_msg.hpp"
#include "vossmer-compositor/render/rango.hpp"

namespace vossmer::compositor {
namespace {

using raster::Affine;
using raster::Color;
using Node = MountedNode<testing::Msg>;

::testing::AssertionResult matches_golden(const std::string& name, const raster::PixelsView& pixels) {
    // Built once for the whole test binary. The update flag comes from update_requested, and the
    // last string is the command line for regenerating this suite's pictures.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_COMPOSITOR_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/compositor/vossmer-compositor-tests "
        "'PaintGolden*'"};
    return raster::golden::matches_golden(folder, name, pixels);
}

// Fixed colours shared by the pictures; changing one changes every golden that uses it.
constexpr Color white{1, 1, 1, 1};
constexpr Color ink{0.1f, 0.1f, 0.15f, 1};
constexpr Color red{0.9f, 0.1f, 0.1f, 1};
constexpr Color blue{0.1f, 0.2f, 0.9f, 1};
constexpr Color green{0.1f, 0.7f, 0.2f, 1};

// A 4 × 2 checker of two colours, wider than high so that the fits differ.
raster::Image checker() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Dark where x + y is even, so the squares alternate in both directions.
            // ImageQuality::low keeps their edges hard when a fit scales them up.
            const bool dark = (x + y) % 2 == 0;
            for (std::uint8_t c : {std::uint8_t(dark ? 40 : 240), std::uint8_t(dark ? 90 : 200),
                                   std::uint8_t(dark ? 160 : 60), std::uint8_t(255)})
                px.push_back(c);
        }
    raster::Image image = raster::Image::from_rgba8(std::move(px), 4, 2);
    image.quality = raster::ImageQuality::low;
    return image;
}

// A flat tree of leaf nodes under one root, each leaf set up by the caller.
struct Panel {
    std::vector<Node> nodes;
    ComputedLayout layout;

    // Node 0 is the root, a white box covering the whole panel.
    Panel(float w, float h) { add(Rect{0, 0, w, h}).background = white; }
    Node& add(Rect rect) {
        Node& n = nodes.emplace_back();
        // Layout ids start at 1: the node at index i gets id i + 1. Its subtree_end is i + 1, so a
        // new leaf has no descendants.
        n.layout_node = layout::NodeId::from_raw(nodes.size());
        n.subtree_end = nodes.size();
        layout.rects.insert_or_assign(n.layout_node.raw(), rect);
        // The root's end is widened on every add so that every node stays inside the root.
        nodes.front().subtree_end = nodes.size();
        // This is a reference into the vector, and a later emplace_back may reallocate it. Callers
        // therefore finish with one node before adding the next.
        return n;
    }
    // A clipping node with a full-size coloured child.
    void clipped(Rect rect, const std::function<void(RareAttrs&)>& shape) {
        Node& n = add(rect);
        n.clip = true;
        // shape must run before the second add, because that add can move n.
        shape(n.rare_mut());
        add(rect).background = blue;
        // Raises the clip node's subtree_end so that the blue child is inside it and gets clipped.
        nodes[nodes.size() - 2].subtree_end = nodes.size();
    }
};

// Paints every node with no hover or drop index, then rasterises the scene onto white. If
// rendering fails, a test failure is recorded and an empty view is returned.
raster::PixelsView render(raster::Renderer& renderer, const Panel& panel, std::uint32_t w, std::uint32_t h) {
    raster::Scene scene;
    text::Typesetter ts;
    Affine transform;
    rango::paint_range(scene, panel.nodes, panel.layout, ts, std::nullopt, std::nullopt, 0,
                       panel.nodes.size(), transform);
    auto pixels = renderer.render_to_pixels(scene, w, h, white);
    EXPECT_TRUE(pixels.has_value());
    return pixels ? *pixels : raster::PixelsView{};
}

// One picture of decoration: a rounded card with a shadow and a 3 px red border, and a diagonal
// gradient with radius 20 on its first and third corners. It also holds four 30 × 30 grey boxes
// showing the checker in each fit, and centred text in a tall box.
TEST(PaintGolden, DecoratedNodes) {
    Panel p(240, 120);
    Node& card = p.add(Rect{10, 10, 60, 40});
    card.radius = 8;
    card.background = white;
    card.rare_mut().shadow = ShadowSpec{Color{0, 0, 0, 0.5f}, 3, 2, 3, 0};
    card.rare_mut().border = BorderSpec{red, 3};
    Node& grad = p.add(Rect{90, 10, 60, 40});
    raster::Gradient g;
    g.kind = raster::LinearGradient{{0, 0}, {1, 1}};
    g.stops = {raster::ColorStop::srgb(0, green), raster::ColorStop::srgb(1, blue)};
    grad.rare_mut().background_gradient = g;
    grad.rare_mut().corner_radii = std::array<double, 4>{20, 0, 20, 0};
    const ImageFit fits[] = {ImageFit::contain, ImageFit::cover, ImageFit::fill, ImageFit::natural};
    for (int i = 0; i < 4; ++i) {
        // Boxes at x 10, 50, 90 and 130 leave 10 px between them.
        Node& img = p.add(Rect{10.0f + 40.0f * float(i), 60, 30, 30});
        img.background = Color{0.8f, 0.8f, 0.8f, 1};
        img.radius = 6;
        img.rare_mut().image = checker();
        img.rare_mut().image_fit = fits[i];
    }
    Node& label = p.add(Rect{170, 10, 60, 100});
    label.text = TextSpec{};
    label.text->text = "Texto centrado";
    label.text->size = 12;
    label.text->color = ink;
    label.text->align = text::TextAlignment::Center;
    raster::Renderer renderer;
    EXPECT_TRUE(matches_golden("paint_decorated", render(renderer, p, 240, 120)));
}

TEST(PaintGolden, ClipShapes) {
    Panel p(250, 50);
    p.clipped(Rect{5, 5, 40, 40},
              [](RareAttrs& r) { r.clip_path = "M0 0 h40 l-20 40 z M10 5 a5 5 0 1 0 0.01 0"; });
    p.clipped(Rect{55, 5, 40, 40}, [](RareAttrs& r) {
        r.clip_polygon = std::vector<PolygonPoint>{{0, 50, 0, 0}, {0, 100, 0, 100}, {0, 0, 0, 100}};
    });
    p.clipped(Rect{105, 5, 40, 40}, [](RareAttrs& r) {
        // The ellipse and a box inset are combined on one node. The other nodes show an inset
        // alone and a box inset alone.
        r.clip_ellipse = ClipEllipse{0, 50, 0, 50, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 3}};
        r.clip_box_inset = Insets{0, 0, 20, 0};
    });
    p.clipped(Rect{155, 5, 40, 40}, [](RareAttrs& r) { r.clip_inset = Insets{5, 10, 15, 2}; });
    p.clipped(Rect{205, 5, 40, 40}, [](RareAttrs& r) { r.clip_box_inset = Insets{10, 10, 10, 10}; });
    raster::Renderer renderer;
    EXPECT_TRUE(matches_golden("paint_clip_shapes", render(renderer, p, 250, 50)));
}

TEST(PaintGolden, Masks) {
    // Two discs as mask images: a left one and a right one.
    const auto disc = [](int cx) {
        std::vector<std::uint8_t> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int dx = x - cx, dy = y - 4;
                // Each disc has radius 3 (dx² + dy² ≤ 9) around (cx, 4) in an 8 × 8 image. disc(3)
                // and disc(5) overlap in the middle, so each compose mode gives a different shape.
                const std::uint8_t v = dx * dx + dy * dy <= 9 ? 255 : 0;
                for (int i = 0; i < 4; ++i)
                    px.push_back(v);
            }
        return raster::Image::from_rgba8(std::move(px), 8, 8);
    };
    MaskPlacement alpha;
    alpha.alpha = true;
    alpha.size = {MaskSize::Explicit{{MaskLength::Kind::Percent, 100}, {MaskLength::Kind::Percent, 100}}};
    Panel p(290, 50);
    const auto masked = [&](float x, std::optional<MaskPlacement> placement, std::vector<MaskLayer> more) {
        Node& n = p.add(Rect{x, 5, 40, 40});
        n.background = red;
        n.rare_mut().mask_image = disc(3);
        n.rare_mut().masks = std::move(more);
        n.rare_mut().mask_placement = placement;
    };
    // The first node has no placement, so its disc is a stretched luminance mask. The next four
    // stretch the disc as an alpha mask and add disc(5) under one compose mode each.
    masked(5, std::nullopt, {});  // luminance, stretched
    masked(50, alpha, {{disc(5), MaskCompose::Add}});
    masked(95, alpha, {{disc(5), MaskCompose::Subtract}});
    masked(140, alpha, {{disc(5), MaskCompose::Intersect}});
    masked(185, alpha, {{disc(5), MaskCompose::Exclude}});
    MaskPlacement tiled = alpha;
    // Width 12 px with auto height keeps the square image, giving 12 × 12 discs from x offset 4,
    // repeated across the 55 × 40 box.
    tiled.size = {MaskSize::Explicit{{MaskLength::Kind::Px, 12}, {}}};
    tiled.x = {MaskLength::Kind::Px, 4};
    tiled.repeat_x = true;
    tiled.repeat_y = true;
    Node& t = p.add(Rect{230, 5, 55, 40});
    t.background = green;
    t.rare_mut().mask_image = disc(4);
    t.rare_mut().mask_placement = tiled;
    raster::Renderer renderer;
    EXPECT_TRUE(matches_golden("paint_masks", render(renderer, p, 290, 50)));
}

}  // namespace
}  // namespace vossmer::compositor
