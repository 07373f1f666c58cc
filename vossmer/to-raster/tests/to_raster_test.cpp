#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace vossmer {
namespace {

// The two 8-bit rules: the theme multiplies by 0.003921569f, the rasteriser
// divides by 255. They differ in the last bit for some channels, and a theme
// colour must reach the scene with the theme's bits.
TEST(ToRaster, ThemeColoursKeepTheThemesEightBitRule) {
    struct Row {
        int channel;
        float theme;   // channel * 0.003921569f
        float raster;  // channel / 255.0f
    };
    const Row rows[] = {
        {0, 0x0p+0f, 0x0p+0f},
        {1, 0x1.010102p-8f, 0x1.010102p-8f},
        {3, 0x1.818184p-7f, 0x1.818182p-7f},
        {51, 0x1.99999cp-3f, 0x1.99999ap-3f},
        {128, 0x1.010102p-1f, 0x1.010102p-1f},
        {200, 0x1.919194p-1f, 0x1.919192p-1f},
        {255, 0x1p+0f, 0x1p+0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        const int v = row.channel;
        const theme::Rgba themed = theme::rgba8(v, v, v, v);
        EXPECT_EQ(themed, (theme::Rgba{row.theme, row.theme, row.theme, row.theme}));
        const auto u8 = static_cast<std::uint8_t>(v);
        EXPECT_EQ(raster::Color::rgba8(u8, u8, u8, u8),
                  (raster::Color{row.raster, row.raster, row.raster, row.raster}));
        EXPECT_EQ(to_raster(themed), (raster::Color{row.theme, row.theme, row.theme, row.theme}));
    }
    // rgb8 is opaque with alpha exactly 1.
    EXPECT_EQ(to_raster(theme::rgb8(3, 51, 200)),
              (raster::Color{0x1.818184p-7f, 0x1.99999cp-3f, 0x1.919194p-1f, 1.0f}));
}

TEST(ToRaster, LayoutBoxesAndPointsKeepTheirCoordinates) {
    const layout::Layout box{{12.5f, -3.25f}, {100.0f, 0.1f}};
    const raster::Rect rect = to_raster(box);
    EXPECT_EQ(rect, (raster::Rect{12.5, -3.25, 12.5 + 100.0, -3.25 + double(0.1f)}));
    EXPECT_EQ(rect.width(), 100.0);
    EXPECT_EQ(rect.height(), double(0.1f));
    EXPECT_EQ(to_raster(layout::Point<float>{0.1f, -7.0f}), (raster::Point{double(0.1f), -7.0}));
}

TEST(ToRaster, TextBrushesAndFontsNameTheSameColourAndBytes) {
    const raster::Brush brush = to_raster(text::RunBrush{0.2f, 0.4f, 0.6f, 0.8f});
    ASSERT_TRUE(std::holds_alternative<raster::Color>(brush));
    EXPECT_EQ(std::get<raster::Color>(brush), (raster::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    // The default text brush is opaque black, unlike the default scene colour.
    EXPECT_EQ(std::get<raster::Color>(to_raster(text::RunBrush{})), (raster::Color{0, 0, 0, 1}));

    const text::FontData font = text::FontData::from_bytes(std::vector<unsigned char>{1, 2, 3}, 2);
    const raster::Font scene_font = to_raster(font);
    EXPECT_EQ(scene_font.id, font.id());
    EXPECT_NE(scene_font.id, 0u);
    EXPECT_EQ(scene_font.index, 2u);
    EXPECT_EQ(scene_font.bytes.data(), font.bytes().data());
    EXPECT_EQ(scene_font.bytes.size(), 3u);
    EXPECT_EQ(scene_font.owner, font.owner());
}

// Scene colours reach the text library bit for bit and come back unchanged,
// transparent and out-of-range channels included.
TEST(ToRaster, SceneColoursBecomeTextBrushesAndBack) {
    const raster::Color rows[] = {
        {0.2f, 0.4f, 0.6f, 0.8f},
        {0.0f, 0.0f, 0.0f, 0.0f},  // the default scene colour stays transparent
        {0x1.818184p-7f, 0x1.99999cp-3f, 0x1.919194p-1f, 1.0f},
        {-0.5f, 1.5f, 1e-30f, 1.0f},
    };
    for (const raster::Color& c : rows) {
        SCOPED_TRACE(testing::Message() << c.r << ' ' << c.g << ' ' << c.b << ' ' << c.a);
        const text::RunBrush brush = to_run_brush(c);
        EXPECT_EQ(brush, (text::RunBrush{c.r, c.g, c.b, c.a}));
        EXPECT_EQ(std::get<raster::Color>(to_raster(brush)), c);
    }
}

}  // namespace
}  // namespace vossmer
