/*
 * Checks what the drawing functions record into a raster Scene: the order of glyph and decoration
 * commands, the fonts, sizes and glyph positions of recorded runs, the geometry of an underline,
 * and that the translation, per-run brush and block entry points produce the same scenes as their
 * explicit equivalents. Scenes are compared through huella_escena fingerprints, and path
 * coordinates are read back through coords_de_paths.
 */
#include <vossmer-text-draw/draw.hpp>

#include <vossmer-text/typesetter.hpp>

#include <vossmer-raster/huella.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace vossmer::text {
namespace {

// A function-local static builds the typesetter once and shares it among all tests.
Typesetter& ts() {
    static Typesetter t;
    return t;
}

// Lays out one unwrapped line at size 20 with only the underline and strikethrough flags varying.
Layout decorated(std::string_view text, bool underline, bool strikethrough) {
    return ts().layout(text, 20.0f, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f,
                       underline, strikethrough, 0.0f, 0.0f);
}

// Decoration fills record tags without this bit, so it tells glyph commands from fills.
bool is_glyphs(std::uint32_t tag) {
    return (tag & raster::draw_tag_glyphs) != 0;
}

TEST(Draw, NothingForALayoutWithoutLines) {
    raster::Scene scene;
    // A default Layout has no lines, so the walk records nothing at all.
    draw_layout(scene, Layout{}, {0, 0, 0, 1}, 10, 10);
    EXPECT_TRUE(scene.empty());
}

TEST(Draw, GlyphsThenUnderlineThenStrikethroughPerRun) {
    // Two runs: Inter for the letters, DejaVu Sans for the chess knight.
    const Layout l = decorated("ab\u265E", true, true);
    ASSERT_EQ(l.runs(l.lines()[0]).size(), 2u);
    raster::Scene scene;
    draw_layout(scene, l, {0.2f, 0.3f, 0.4f, 1.0f}, 0, 0);
    const auto& tags = scene.encoding().draw_tags;
    // Two runs, each drawing glyphs, an underline and a strikethrough, give six commands.
    ASSERT_EQ(tags.size(), 6u);
    // Per run the order is glyphs, underline, strikethrough.
    const bool want[] = {true, false, false, true, false, false};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(is_glyphs(tags[i]), want[i]);
    }
    // The recorded runs carry the layout's fonts, sizes and glyph positions.
    const auto& res = scene.encoding().resources;
    ASSERT_EQ(res.glyph_runs.size(), 2u);
    const auto runs = l.runs(l.lines()[0]);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const auto& enc = res.glyph_runs[r];
        EXPECT_EQ(enc.font.id, l.font(runs[r]).id());
        EXPECT_EQ(enc.font_size, 20.0f);
        // The drawing code never asks for hinting, so recorded runs stay unhinted.
        EXPECT_FALSE(enc.hint);
        const auto glyphs = l.glyphs(runs[r]);
        ASSERT_EQ(enc.glyphs_end - enc.glyphs_start, glyphs.size());
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            // Each run's glyphs occupy the slice [glyphs_start, glyphs_end) of the shared glyph
            // resource array.
            const raster::Glyph& rg = res.glyphs[enc.glyphs_start + g];
            EXPECT_EQ(rg.id, glyphs[g].id);
            EXPECT_EQ(rg.x, glyphs[g].x);
            EXPECT_EQ(rg.y, glyphs[g].y);
        }
    }
}

TEST(Draw, UnderlineUsesTheFontMetricsAtTheRunSize) {
    const Layout l = decorated("under", true, false);
    const GlyphRun& run = l.runs(l.lines()[0]).front();
    raster::Scene scene;
    draw_layout(scene, l, {0, 0, 0, 1}, 0, 0);
    // One glyph command and one underline fill.
    ASSERT_EQ(scene.encoding().draw_tags.size(), 2u);
    const std::vector<float> coords = raster::huella::coords_de_paths(scene);
    ASSERT_FALSE(coords.empty());
    float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
    // Coordinates come as x, y pairs; the bounds of all of them must be the underline rectangle.
    for (std::size_t i = 0; i + 1 < coords.size(); i += 2) {
        min_x = std::min(min_x, coords[i]);
        max_x = std::max(max_x, coords[i]);
        min_y = std::min(min_y, coords[i + 1]);
        max_y = std::max(max_y, coords[i + 1]);
    }
    // With the font's usual negative underline offset, top lies below the baseline, which the last
    // check relies on.
    const float top = run.baseline - run.metrics.underline_offset;
    EXPECT_NEAR(min_x, run.offset, 1e-4);
    EXPECT_NEAR(max_x, run.offset + run.advance, 1e-4);
    EXPECT_NEAR(min_y, top, 1e-4);
    EXPECT_NEAR(max_y, top + run.metrics.underline_size, 1e-4);
    EXPECT_GT(min_y, run.baseline);  // below the baseline
}

TEST(Draw, TranslationEqualsTheTranslateTransform) {
    const Layout l = decorated("Hola mundo", true, false);
    raster::Scene a, b;
    draw_layout(a, l, {1, 0, 0, 1}, 12.5, 30.0);
    draw_layout_xf(b, l, {1, 0, 0, 1}, raster::Affine{1, 0, 0, 1, 12.5, 30.0});
    EXPECT_EQ(raster::huella::huella_escena(a), raster::huella::huella_escena(b));
    raster::Scene c;
    // Moving the origin by one pixel must change the fingerprint, so equality above is meaningful.
    draw_layout(c, l, {1, 0, 0, 1}, 12.5, 31.0);
    EXPECT_NE(raster::huella::huella_escena(a), raster::huella::huella_escena(c));
}

TEST(Draw, RichLayoutsDrawEachRunInItsBrush) {
    const RunBrush red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const std::vector<ColoredRun> all_red = {{0, 4, red}};
    // One red range over all four bytes matches the default brush, so per-run drawing equals
    // drawing everything in red.
    const Layout uniform = ts().layout_runs("abcd", 16, red, all_red, TextAlignment::Start, 1.2f, 400, false,
                                            false, std::nullopt);
    raster::Scene rich, plain;
    draw_layout_runs(rich, uniform, 5, 5);
    draw_layout(plain, uniform, red, 5, 5);
    EXPECT_EQ(raster::huella::huella_escena(rich), raster::huella::huella_escena(plain));

    // Blue over bytes 2 to 4 splits the line into two runs with different brushes.
    const std::vector<ColoredRun> two = {{2, 4, blue}};
    const Layout mixed =
        ts().layout_runs("abcd", 16, red, two, TextAlignment::Start, 1.2f, 400, false, false, std::nullopt);
    raster::Scene m;
    draw_layout_runs(m, mixed, 5, 5);
    EXPECT_EQ(m.encoding().resources.glyph_runs.size(), 2u);
    EXPECT_NE(raster::huella::huella_escena(m), raster::huella::huella_escena(rich));
}

TEST(Draw, BlockIsLaidOutAndPlacedAtItsPosition) {
    TextBlock block;
    block.text = "\u2660";
    block.font_size = 18;
    block.line_height = 1.0f;
    block.color = {0, 0.5f, 0, 1};
    block.x = 40;
    block.y = 60;
    raster::Scene a, b;
    draw_block(a, ts(), block);
    draw_layout(b, layout_block(ts(), block), block.color, 40, 60);
    EXPECT_EQ(raster::huella::huella_escena(a), raster::huella::huella_escena(b));
    ASSERT_EQ(a.encoding().resources.glyph_runs.size(), 1u);
    // The block's single glyph run carries exactly the translation to the block's position.
    EXPECT_EQ(a.encoding().resources.glyph_runs[0].transform.to_affine(), raster::Affine::translate(40, 60));
}

}  // namespace
}  // namespace vossmer::text
