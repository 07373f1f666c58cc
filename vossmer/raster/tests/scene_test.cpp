/*
 * Tests how Scene turns drawing calls into the streams of its Encoding: path tags and words,
 * transforms, styles and draw data. Repeated transforms and styles are stored once. Open layers
 * are counted, and reset clears the streams. Path and draw data are 32-bit words, so float values
 * are read back through `word_f32`. The append tests compare a scene built in two parts with one
 * recorded directly, by encoding and, in one case, pixel by pixel. The geometry tests at the end
 * cover rounded-rect radii and affine composition and inversion.
 */
#include "vossmer-raster/scene.hpp"

#include <bit>

#include <gtest/gtest.h>

#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {
namespace {

// Compares PathTag values as the raw bytes stored in path_tags.
std::uint8_t tag(PathTag t) {
    return static_cast<std::uint8_t>(t);
}
// Reads a stored word's bits as a float, the form coordinates and colours take in path_data and
// draw_data.
float word_f32(std::uint32_t w) {
    return std::bit_cast<float>(w);
}

TEST(Scene, RectFillRecordsTransformStyleGeometryAndColour) {
    Scene s;
    s.fill(FillRule::even_odd, Affine::translate(5, 6), Color{0.25f, 0.5f, 0.75f, 1.0f}, std::nullopt,
           Rect{1, 2, 3, 4});
    const Encoding& e = s.encoding();
    EXPECT_EQ(e.path_tags,
              (std::vector<std::uint8_t>{tag(PathTag::transform), tag(PathTag::style), tag(PathTag::move_to),
                                         tag(PathTag::line_to), tag(PathTag::line_to), tag(PathTag::line_to),
                                         tag(PathTag::close), tag(PathTag::path_end)}));
    // Eight words hold four x, y points. Words 2 and 3 are the second corner, (3, 2): x1 with y0
    // of Rect{1, 2, 3, 4}.
    ASSERT_EQ(e.path_data.size(), 8u);
    EXPECT_EQ(word_f32(e.path_data[2]), 3.0f);
    EXPECT_EQ(word_f32(e.path_data[3]), 2.0f);
    ASSERT_EQ(e.transforms.size(), 1u);
    // translate(5, 6) is stored as 1, 0, 0, 1, 5, 6, with the translation last.
    EXPECT_EQ(e.transforms[0].m, (std::array<float, 6>{1, 0, 0, 1, 5, 6}));
    ASSERT_EQ(e.styles.size(), 1u);
    EXPECT_EQ(e.styles[0].fill_rule(), FillRule::even_odd);
    EXPECT_FALSE(e.styles[0].is_stroke());
    EXPECT_EQ(e.draw_tags, std::vector<std::uint32_t>{static_cast<std::uint32_t>(DrawTag::color)});
    ASSERT_EQ(e.draw_data.size(), 4u);
    // A colour fill writes four float words; word 2 is the blue component.
    EXPECT_EQ(word_f32(e.draw_data[2]), 0.75f);
    EXPECT_EQ(e.n_paths, 1u);
    EXPECT_EQ(e.n_path_segments, 4u);
}

TEST(Scene, RepeatedTransformAndStyleAreRecordedOnce) {
    Scene s;
    for (int i = 0; i < 3; ++i)
        s.fill(FillRule::non_zero, Affine::scale(2, 2), Color{1, 0, 0, 1}, std::nullopt, Circle{{0, 0}, 3});
    s.fill(FillRule::non_zero, Affine::scale(3, 3), Color{1, 0, 0, 1}, std::nullopt, Circle{{0, 0}, 3});
    // The three identical fills store their transform and style once. The fourth fill's new scale
    // adds a transform but reuses the style, and every fill still counts as a path.
    EXPECT_EQ(s.encoding().transforms.size(), 2u);
    EXPECT_EQ(s.encoding().styles.size(), 1u);
    EXPECT_EQ(s.encoding().n_paths, 4u);
}

TEST(Scene, StrokeStyleKeepsJoinCapsMiterAndWidth) {
    Stroke st;
    st.width = 2.5;
    st.join = Join::miter;
    st.miter_limit = 10.0;
    st.start_cap = Cap::square;
    st.end_cap = Cap::butt;
    st.dash_pattern = {4.0, 2.0};
    st.dash_offset = 1.0;
    Scene s;
    s.stroke(st, Affine{}, Color{0, 0, 0, 1}, std::nullopt, Rect{0, 0, 10, 10});
    const Style style = s.encoding().styles.at(0);
    EXPECT_TRUE(style.is_stroke());
    EXPECT_EQ(style.join(), Join::miter);
    EXPECT_EQ(style.start_cap(), Cap::square);
    EXPECT_EQ(style.end_cap(), Cap::butt);
    EXPECT_EQ(style.miter_limit(), 10.0f);
    EXPECT_EQ(style.width(), 2.5f);
    // Colour, then the dash count, offset and lengths.
    const auto& d = s.encoding().draw_data;
    // The draw data holds four colour words, then the dash count and offset, then the two lengths:
    // 4 + 2 + 2 = 8. Word 7 is the second length.
    ASSERT_EQ(d.size(), 4u + 2u + 2u);
    EXPECT_EQ(d[4], 2u);
    EXPECT_EQ(word_f32(d[5]), 1.0f);
    EXPECT_EQ(word_f32(d[7]), 2.0f);
}

TEST(Scene, LayersCountClipsAndAlphaIsClamped) {
    Scene s;
    s.push_layer(BlendMode{Mix::multiply, Compose::src_over}, 1.5f, Affine{}, Rect{0, 0, 4, 4});
    s.push_clip_layer(Affine{}, Rect{0, 0, 2, 2});
    // Both layers count as open clips until popped.
    EXPECT_EQ(s.encoding().n_open_clips, 2u);
    s.pop_layer();
    s.pop_layer();
    const Encoding& e = s.encoding();
    // Each push and each pop adds a clip, so two layers give 4.
    EXPECT_EQ(e.n_clips, 4u);
    EXPECT_EQ(e.n_open_clips, 0u);
    // The pushed alpha of 1.5 is stored clamped to 1.
    EXPECT_EQ(word_f32(e.draw_data[1]), 1.0f);
    // Each layer record is three words with its kind at offset 2, so the two layers' kinds are at
    // words 2 and 5.
    EXPECT_EQ(e.draw_data[2], static_cast<std::uint32_t>(LayerKind::blend));
    EXPECT_EQ(e.draw_data[5], static_cast<std::uint32_t>(LayerKind::clip));
    EXPECT_TRUE(e.flags & Encoding::flag_blend_layers);
}

TEST(Scene, ClipLayersAroundABlendingLayerBecomeGroups) {
    Scene s;
    s.push_clip_layer(Affine{}, Rect{0, 0, 8, 8});  // kind word at 2
    s.push_clip_layer(Affine{}, Rect{0, 0, 4, 4});  // at 5
    s.pop_layer();
    s.push_clip_layer(Affine{}, Rect{0, 0, 4, 4});  // at 8
    s.push_luminance_mask_layer(1.0f, Affine{}, Rect{0, 0, 4, 4});
    const auto& d = s.encoding().draw_data;
    // Pushing the luminance mask rewrites the kind of clip layers still open to blend. The layer
    // popped earlier keeps its clip kind.
    EXPECT_EQ(d[2], static_cast<std::uint32_t>(LayerKind::blend));
    EXPECT_EQ(d[5], static_cast<std::uint32_t>(LayerKind::clip));  // closed before: untouched
    EXPECT_EQ(d[8], static_cast<std::uint32_t>(LayerKind::blend));
    EXPECT_EQ(d[11], static_cast<std::uint32_t>(LayerKind::luminance_mask));
}

TEST(SceneDeathTest, PopWithoutOpenLayerStops) {
    Scene s;
    // Popping with no open layer stops the process with this message.
    EXPECT_DEATH(s.pop_layer(), "sin capa abierta");
}

TEST(Scene, ResetEmptiesEveryStreamAndForgetsTheLastTransform) {
    Scene s;
    s.fill(FillRule::non_zero, Affine::translate(1, 1), Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, 1, 1});
    s.reset();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.encoding().path_tags.empty());
    s.fill(FillRule::non_zero, Affine::translate(1, 1), Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, 1, 1});
    // Because reset forgot the last transform, the same translate is stored again instead of being
    // treated as a repeat.
    EXPECT_EQ(s.encoding().transforms.size(), 1u);
    EXPECT_EQ(s.encoding().path_tags.front(), tag(PathTag::transform));
}

// Everything a scene can hold, so that appending shifts every offset.
void draw_everything(Scene& s, const Affine& t, const Image& image) {
    Gradient g;
    g.kind = LinearGradient{{0, 0}, {20, 0}};
    g.stops = {ColorStop::srgb(0, Color{1, 0, 0, 1}), ColorStop::srgb(1, Color{0, 0, 1, 1})};
    // Covers a gradient, a blend layer, an image and a blurred rect, all placed by `t`.
    s.fill(FillRule::non_zero, t, g, std::nullopt, Rect{2, 2, 22, 12});
    s.push_layer(BlendMode{}, 0.5f, t, Circle{{20, 20}, 10});
    s.draw_image(image, t * Affine::translate(10, 14));
    s.pop_layer();
    s.draw_blurred_rounded_rect(t, Rect{4, 24, 20, 36}, Color{0, 0.5f, 0, 1}, 3, 2);
}

TEST(Scene, AppendUnderATransformDrawsLikeRecordingWithIt) {
    // A 4×4 image in which every byte is 200.
    const Image image = Image::from_rgba8(std::vector<std::uint8_t>(4 * 4 * 4, 200), 4, 4);
    const Affine shift = Affine::translate(7, 3);
    Scene direct;
    // The leading fill means every offset in the appended part must move past the scene's own
    // data.
    direct.fill(FillRule::non_zero, Affine{}, Color{0, 0, 0, 1}, std::nullopt, Rect{0, 0, 3, 3});
    draw_everything(direct, shift, image);

    Scene part, combined;
    draw_everything(part, Affine{}, image);
    combined.fill(FillRule::non_zero, Affine{}, Color{0, 0, 0, 1}, std::nullopt, Rect{0, 0, 3, 3});
    combined.append(part, shift);

    // Equal draw data shows the appended records came out as if recorded with the shift.
    EXPECT_EQ(combined.encoding().draw_data, direct.encoding().draw_data);
    EXPECT_EQ(combined.encoding().n_paths, direct.encoding().n_paths);
    Renderer a, b;
    const auto pa = a.render_to_pixels(direct, 48, 48, Color{1, 1, 1, 1});
    const auto pb = b.render_to_pixels(combined, 48, 48, Color{1, 1, 1, 1});
    ASSERT_TRUE(pa && pb);
    int differing = 0;
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 48; ++x)
            differing += pa->rgba(x, y) != pb->rgba(x, y);
    EXPECT_EQ(differing, 0);
}

// Glyph runs and styles appended after what a scene already holds keep their
// glyphs, coordinates and styles, with their indices past the scene's own.
TEST(Scene, AppendKeepsGlyphsAndStylesAfterTheScenesOwn) {
    const Glyph own[] = {{1, 0, 0}, {2, 5, 0}};
    const Glyph appended[] = {{3, 1, 2}, {4, 6, 2}, {5, 11, 2}};
    const std::int16_t coords[] = {100, -200};
    const auto record = [&](Scene& s, const Affine& t) {
        Stroke st;
        st.width = 3;
        s.stroke(st, t, Color{0, 0, 0, 1}, std::nullopt, Circle{{10, 10}, 4});
        GlyphRun run;
        run.font.id = 9;
        run.transform = t;
        run.glyphs = appended;
        run.normalized_coords = coords;
        s.draw_glyphs(run);
    };
    const Affine shift = Affine::translate(7, 3);
    Scene direct, part, combined;
    // Both scenes start with two own glyphs and an even-odd fill. Appended glyph indices must
    // therefore start at 2, and the appended run's index must be 1.
    for (Scene* s : {&direct, &combined}) {
        GlyphRun run;
        run.font.id = 8;
        run.glyphs = own;
        s->draw_glyphs(run);
        s->fill(FillRule::even_odd, Affine{}, Color{1, 0, 0, 1}, std::nullopt, Rect{0, 0, 3, 3});
    }
    record(direct, shift);
    record(part, Affine{});
    combined.append(part, shift);

    const Encoding& d = direct.encoding();
    const Encoding& c = combined.encoding();
    ASSERT_EQ(c.styles.size(), d.styles.size());
    for (std::size_t i = 0; i < d.styles.size(); ++i) {
        EXPECT_EQ(c.styles[i].flags_and_miter_limit, d.styles[i].flags_and_miter_limit) << i;
        EXPECT_EQ(c.styles[i].line_width, d.styles[i].line_width) << i;
    }
    // Two own glyphs plus three appended make five.
    ASSERT_EQ(c.resources.glyphs.size(), 5u);
    ASSERT_EQ(d.resources.glyphs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c.resources.glyphs[i].id, d.resources.glyphs[i].id) << i;
        EXPECT_EQ(c.resources.glyphs[i].x, d.resources.glyphs[i].x) << i;
        EXPECT_EQ(c.resources.glyphs[i].y, d.resources.glyphs[i].y) << i;
    }
    EXPECT_EQ(c.resources.normalized_coords, d.resources.normalized_coords);
    ASSERT_EQ(c.resources.glyph_runs.size(), 2u);
    ASSERT_EQ(d.resources.glyph_runs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const EncodedGlyphRun& a = c.resources.glyph_runs[i];
        const EncodedGlyphRun& b = d.resources.glyph_runs[i];
        EXPECT_EQ(a.font.id, b.font.id) << i;
        EXPECT_EQ(a.transform, b.transform) << i;
        EXPECT_EQ(a.glyphs_start, b.glyphs_start) << i;
        EXPECT_EQ(a.glyphs_end, b.glyphs_end) << i;
        EXPECT_EQ(a.coords_start, b.coords_start) << i;
        EXPECT_EQ(a.coords_end, b.coords_end) << i;
    }
    // std::get throws if a patch is not a GlyphRunPatch. Each run_index must match the directly
    // recorded one.
    ASSERT_EQ(c.resources.patches.size(), d.resources.patches.size());
    for (std::size_t i = 0; i < d.resources.patches.size(); ++i)
        EXPECT_EQ(std::get<GlyphRunPatch>(c.resources.patches[i]).run_index,
                  std::get<GlyphRunPatch>(d.resources.patches[i]).run_index)
            << i;
}

TEST(Geometry, RoundedRectRadiiAreLimitedToHalfTheShorterSide) {
    const BezPath a = to_path(RoundedRect::uniform({0, 0, 40, 20}, 50));
    const BezPath b = to_path(RoundedRect::uniform({0, 0, 40, 20}, 10));
    // A radius of 50 on a 40×20 rectangle is limited to half the shorter side, 10, so both paths
    // are equal.
    EXPECT_EQ(a, b);
    // A negative radius gives the same path as radius 0.
    EXPECT_EQ(to_path(RoundedRect::uniform({0, 0, 40, 20}, -3)),
              to_path(RoundedRect::uniform({0, 0, 40, 20}, 0)));
}

TEST(Geometry, AffineComposesAndInverts) {
    const Affine t = Affine::translate(3, 4) * Affine::scale(2, 5);
    // The scale applies first, then the translate: (1, 1) becomes (2, 5), then (5, 9).
    EXPECT_EQ(t.apply({1, 1}), (Point{5, 9}));
    const Point back = t.inverse().apply({5, 9});
    EXPECT_DOUBLE_EQ(back.x, 1.0);
    EXPECT_DOUBLE_EQ(back.y, 1.0);
    // A singular transform inverts to the all-zero affine.
    EXPECT_EQ(Affine::scale(0, 1).inverse(), (Affine{0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vossmer::raster
