// The icon view fills the box it is put in and paints the icon in the
// largest centred square of it.

#include <gtest/gtest.h>

#include "scene_reader.hpp"
#include "test_support.hpp"
#include "vossmer-controls/icon_view.hpp"

namespace vossmer::controls {
namespace {

using testing::Laid;
using testing::Msg;
using testing::View;

// Builds a fixed-size box placed by its left and top margins, holding the requested number of
// identical icon views.
View box_of(float x, float y, float w, float h, std::size_t icons) {
    View box;
    box.attrs.style.margin.left = layout::Dimension::length(x);
    box.attrs.style.margin.top = layout::Dimension::length(y);
    box.attrs.style.size = {layout::Dimension::length(w), layout::Dimension::length(h)};
    std::vector<View> children;
    for (std::size_t i = 0; i < icons; ++i)
        children.push_back(icon_view<Msg>(icons::Icon::info, {0.2f, 0.4f, 0.6f, 1}, 1.6f));
    return std::move(box).children(std::move(children));
}

TEST(IconViewTest, PaintsInTheLargestCentredSquare) {
    struct Row {
        const char* what;
        float x, y, w, h;
        raster::Affine grid;  // scale, then the square's corner
    };
    // Scale 1 at 24 units implies a 24-unit icon grid. A 14 × 20 box uses a 14-unit square scaled
    // by 14/24 and moved (20 − 14)/2 = 3 down to centre it.
    const Row rows[] = {
        {"24 × 24 at scale 1", 10, 20, 24, 24, {1, 0, 0, 1, 10, 20}},
        {"14 × 20: a centred 14 × 14 square", 0, 0, 14, 20, {14.0 / 24, 0, 0, 14.0 / 24, 0, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Laid laid(box_of(row.x, row.y, row.w, row.h, 1), 200, 200);
        // Node 1 is the box and node 2 the icon, whose absolute, 100% style gives it the box's
        // rect.
        EXPECT_EQ(laid.rect(2), laid.rect(1));
        EXPECT_FALSE(laid.node(2).background.has_value());
        // The icon view has no background and no slot bits set.
        EXPECT_EQ(laid.node(2).slots.bits, 0u);
        const raster::Scene scene = laid.paint(2);
        ASSERT_FALSE(scene.empty());
        const auto transforms = testing::read_transforms(scene);
        // A single transform places and scales the icon.
        ASSERT_EQ(transforms.size(), 1u);
        EXPECT_EQ(transforms[0], raster::Transform::from(row.grid));
    }
}

TEST(IconViewTest, TwoInOneParentOverlap) {
    // Four nodes: the root, the box and two icons. Absolute positioning puts both icons on the
    // box's rect instead of stacking them.
    const Laid laid(box_of(5, 5, 30, 18, 2), 200, 200);
    ASSERT_EQ(laid.size(), 4u);
    EXPECT_EQ(laid.rect(2), (compositor::Rect{5, 5, 30, 18}));
    EXPECT_EQ(laid.rect(3), laid.rect(2));
}

TEST(IconViewTest, AZeroSizedBoxPaintsNothing) {
    const Laid laid(box_of(0, 0, 0, 16, 1), 100, 100);
    // A zero-width box leaves the icon's scene empty.
    EXPECT_TRUE(laid.paint(2).empty());
}

}  // namespace
}  // namespace vossmer::controls
