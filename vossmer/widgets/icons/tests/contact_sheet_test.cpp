// The 117 icons in icon order, 13 columns by 9 rows, rendered and compared with
// committed pictures: at 48 pixels (stroke 1.5) and at the menus' 15 pixels
// (stroke 1.6). `vossmer/raster/testing/update-goldens.sh
// vossmer/widgets/icons/vossmer-icons-tests 'ContactSheet*'` writes them anew.

#include <gtest/gtest.h>

#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>

#include "vossmer-icons/paint.hpp"

namespace vossmer::icons {
namespace {

constexpr std::uint32_t columns = 13;
constexpr std::uint32_t rows = 9;
// 13 × 9 = 117, so every icon gets exactly one cell and the sheet has no empty cells; a new icon
// needs new column and row counts.
static_assert(columns * rows == icon_count);

::testing::AssertionResult sheet_matches(const char* name, std::uint32_t cell, float stroke_width) {
    // Static, so both tests share one folder; update_requested() decides whether the pictures are
    // rewritten instead of compared.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_ICONS_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/widgets/icons/vossmer-icons-tests 'ContactSheet*'"};
    raster::Scene scene;
    for (std::uint32_t i = 0; i < icon_count; ++i) {
        // Icon i goes to column i % 13 and row i / 13; at 48 pixels, icon 14 lands in cell (48,
        // 48).
        const auto x = static_cast<float>(i % columns * cell);
        const auto y = static_cast<float>(i / columns * cell);
        const auto size = static_cast<float>(cell);
        paint_icon(scene, x, y, size, size, static_cast<Icon>(i), raster::Color{0.1f, 0.1f, 0.15f, 1},
                   stroke_width);
    }
    raster::Renderer renderer;
    const auto pixels =
        renderer.render_to_pixels(scene, columns * cell, rows * cell, raster::Color{1, 1, 1, 1});
    // A failed render is reported as a failure, not compared.
    if (!pixels) return ::testing::AssertionFailure() << "render failed";
    return raster::golden::matches_golden(folder, name, *pixels);
}

TEST(ContactSheetTest, Large) {
    EXPECT_TRUE(sheet_matches("icons-48", 48, 1.5f));
}

TEST(ContactSheetTest, MenuSize) {
    EXPECT_TRUE(sheet_matches("icons-15", 15, 1.6f));
}

}  // namespace
}  // namespace vossmer::icons
