/*
 * Tests sprite_prims, which turns a sprite id, a centre, a size and an accent colour into a list
 * of fill, stroke and disc primitives. The checks cover the kinds and their order for each id, the
 * point counts, coordinates and widths that scale linearly with the size, the collapse of
 * everything onto the centre at size 0, and that across ids 1 to 8 exactly three discs take the
 * accent.
 */
#include <florvane-render-plan/icons.hpp>

#include <gtest/gtest.h>

#include <string>

namespace florvane {
namespace {

// Four distinct channel values, so counting primitives equal to the accent cannot be thrown off by
// a fixed colour.
constexpr Rgba kAccent{0.1f, 0.2f, 0.3f, 0.4f};

// One letter per primitive: F fill, S stroke, D disc.
std::string kinds(const std::vector<SpritePrim>& prims) {
    std::string out;
    for (const SpritePrim& p : prims)
        out += "FSD"[p.index()];
    return out;
}

TEST(SpritePrims, PrimitivesPerSpriteId) {
    const struct {
        std::uint32_t id;
        const char* kinds;
    } cases[] = {
        {0, ""},   {1, "FFSS"}, {2, "FSSSF"}, {3, "FFF"}, {4, "FSSSD"},      {5, "SSSSSSSSD"},
        {6, "DD"}, {7, "F"},    {8, "FD"},    {9, ""},    {4294967295u, ""},
    };
    // Ids 0, 9 and the largest id give no primitives. Each other string fixes both the count and
    // the order, for example id 1 gives two fills and then two strokes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(kinds(sprite_prims(c.id, 3, 4, 10, kAccent)), c.kinds);
    }
}

TEST(SpritePrims, PointCountsOfFillsAndStrokes) {
    const auto star = sprite_prims(7, 0, 0, 1, kAccent);
    // The star fill has 10 points and the cross fill has 12. Every stroke of ids 1 to 8 is a
    // single two-point segment.
    EXPECT_EQ(std::get<sprite::Fill>(star[0]).points.size(), 10u);
    const auto cross = sprite_prims(8, 0, 0, 1, kAccent);
    EXPECT_EQ(std::get<sprite::Fill>(cross[0]).points.size(), 12u);
    for (std::uint32_t id = 1; id <= 8; ++id)
        for (const SpritePrim& p : sprite_prims(id, 0, 0, 1, kAccent))
            if (const auto* s = std::get_if<sprite::Stroke>(&p)) {
                EXPECT_EQ(s->points.size(), 2u) << "id " << id;
            }
}

TEST(SpritePrims, OffsetsAndWidthsScaleWithTheSize) {
    const float cx = 20, cy = -6, size = 8;
    const auto church = sprite_prims(1, cx, cy, size, kAccent);
    const auto& wall = std::get<sprite::Fill>(church[0]);
    // With centre (20, -6) and size 8: x = 20 − 2.24 = 17.76 and y = -6 + 4 = -2.
    EXPECT_FLOAT_EQ(wall.points[0].x, cx - 0.28f * size);
    EXPECT_FLOAT_EQ(wall.points[0].y, cy + 0.5f * size);
    const auto& spire = std::get<sprite::Stroke>(church[2]);
    EXPECT_FLOAT_EQ(spire.points[1].y, cy - 0.6f * size);
    EXPECT_FLOAT_EQ(spire.width, 0.085f * size);
    EXPECT_EQ(spire.rgba, (Rgba{0.07f, 0.07f, 0.1f, 1.0f}));

    const auto bank = sprite_prims(2, cx, cy, size, kAccent);
    // The bank's second stroke is 1.3 times the base width: 0.68 × 1.3 = 0.884.
    EXPECT_FLOAT_EQ(std::get<sprite::Stroke>(bank[1]).width, (0.085f * size) * 1.3f);

    const auto sun = sprite_prims(5, cx, cy, size, kAccent);
    const auto& diagonal = std::get<sprite::Stroke>(sun[1]);
    // The x and y offsets have equal size and opposite sign, so this ray of the sun runs
    // diagonally.
    EXPECT_FLOAT_EQ(diagonal.points[1].x, cx + 0.3535f * size);
    EXPECT_FLOAT_EQ(diagonal.points[1].y, cy - 0.3535f * size);
    EXPECT_FLOAT_EQ(std::get<sprite::Disc>(sun[8]).radius, 0.22f * size);
}

TEST(SpritePrims, ZeroSizeCollapsesOntoTheCentre) {
    for (std::uint32_t id = 1; id <= 8; ++id) {
        SCOPED_TRACE(id);
        // At size 0 every offset multiplies to 0, so points equal the centre (5, 7) exactly, and
        // radius and width are exactly 0.
        for (const SpritePrim& p : sprite_prims(id, 5, 7, 0, kAccent)) {
            std::visit(
                [](const auto& prim) {
                    using T = std::decay_t<decltype(prim)>;
                    // The generic lambda branches on the alternative: a disc has a centre and a
                    // radius, fills and strokes have points, and only a stroke has a width.
                    if constexpr (std::is_same_v<T, sprite::Disc>) {
                        EXPECT_EQ(prim.center, (PlanPoint{5, 7}));
                        EXPECT_EQ(prim.radius, 0.0f);
                    } else {
                        for (const PlanPoint& pt : prim.points)
                            EXPECT_EQ(pt, (PlanPoint{5, 7}));
                        if constexpr (std::is_same_v<T, sprite::Stroke>) {
                            EXPECT_EQ(prim.width, 0.0f);
                        }
                    }
                },
                p);
        }
    }
}

TEST(SpritePrims, AccentColouredParts) {
    const struct {
        std::uint32_t id;
        std::size_t index;
    } accented[] = {{4, 4}, {6, 1}, {8, 1}};
    for (const auto& a : accented) {
        SCOPED_TRACE(a.id);
        const auto prims = sprite_prims(a.id, 0, 0, 1, kAccent);
        EXPECT_EQ(std::get<sprite::Disc>(prims[a.index]).rgba, kAccent);
    }
    // Nothing else takes the accent.
    std::size_t accent_uses = 0;
    for (std::uint32_t id = 1; id <= 8; ++id)
        for (const SpritePrim& p : sprite_prims(id, 0, 0, 1, kAccent))
            accent_uses += std::visit([](const auto& prim) { return prim.rgba == kAccent; }, p);
    // Three uses equal the three discs listed above, so no other primitive of ids 1 to 8 uses the
    // accent.
    EXPECT_EQ(accent_uses, 3u);
}

}  // namespace
}  // namespace florvane
