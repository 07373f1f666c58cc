// Golden pictures of every primitive the scene draws. The PNGs live in
// tests/golden; `vossmer/raster/testing/update-goldens.sh
// vossmer/raster/vossmer-raster-tests 'Golden*'` writes them anew.

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "vossmer-raster-golden/golden.hpp"
#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {
namespace {

::testing::AssertionResult matches_golden(const std::string& name, const PixelsView& pixels) {
    // Static, so the folder and its read of VOSSMER_UPDATE_GOLDENS are built once on first call;
    // every check here uses the default tolerance of 3.
    static const golden::GoldenFolder folder{
        VOSSMER_RASTER_GOLDEN_DIR, golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/raster/vossmer-raster-tests 'Golden*'"};
    return golden::matches_golden(folder, name, pixels);
}

constexpr Color white{1, 1, 1, 1};
constexpr Color black{0, 0, 0, 1};
constexpr Color red{0.9f, 0.1f, 0.1f, 1};
constexpr Color blue{0.1f, 0.2f, 0.9f, 1};
constexpr Color green{0.1f, 0.7f, 0.2f, 1};

// Shorthand for a non-zero fill with no brush transform; the shape transform defaults to identity.
void fill(Scene& s, const Shape& shape, const Brush& brush, const Affine& t = {}) {
    s.fill(FillRule::non_zero, t, brush, std::nullopt, shape);
}

Gradient two_stop(std::variant<LinearGradient, RadialGradient, SweepGradient> kind, Color a, Color b,
                  Extend extend = Extend::pad) {
    Gradient g;
    g.kind = kind;
    g.extend = extend;
    // Two sRGB stops at offsets 0 and 1: colour a at the gradient's start and colour b at its end.
    g.stops = {ColorStop::srgb(0, a), ColorStop::srgb(1, b)};
    return g;
}

// A 4 × 4 checker of red, blue, green and half-transparent black.
Image checker() {
    // Built once and returned by copy. The colour is chosen by (x + y) % 4, so each anti-diagonal
    // shares one colour: for example (1,2) gives 3, black at alpha 128. The bytes are straight
    // RGBA8, four per pixel.
    static const Image image = [] {
        std::vector<std::uint8_t> px;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                switch ((x + y) % 4) {
                    case 0:
                        px.insert(px.end(), {230, 30, 30, 255});
                        break;
                    case 1:
                        px.insert(px.end(), {30, 60, 230, 255});
                        break;
                    case 2:
                        px.insert(px.end(), {30, 180, 60, 255});
                        break;
                    default:
                        px.insert(px.end(), {0, 0, 0, 128});
                        break;
                }
            }
        return Image::from_rgba8(std::move(px), 4, 4);
    }();
    return image;
}

struct LoadedFont {
    Font font;
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
};

const LoadedFont& mono() {
    // Loaded once for the whole run. The FreeType face is built over f.font.bytes and is used only
    // to map characters to glyph indices in glyphs_of.
    static const LoadedFont loaded = [] {
        LoadedFont f;
        std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                         std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        auto blob = std::make_shared<const Blob>(std::move(bytes));
        f.font = Font::from_blob(blob);
        FT_Init_FreeType(&f.ft);
        FT_New_Memory_Face(f.ft, f.font.bytes.data(), FT_Long(f.font.bytes.size()), 0, &f.face);
        return f;
    }();
    return loaded;
}

// Glyphs of `text` in the monospaced font, advancing 0.6 em each.
std::vector<Glyph> glyphs_of(const std::string& text, float size) {
    std::vector<Glyph> out;
    float x = 0;
    for (char c : text) {
        // Each char is taken as an unsigned byte and mapped to the face's glyph index. Pen x grows
        // by 0.6 × size: at size 20 that gives 0, 12, 24, … . y stays 0, so the run transform
        // places the baseline.
        out.push_back({FT_Get_Char_Index(mono().face, FT_ULong(static_cast<unsigned char>(c))), x, 0});
        x += size * 0.6f;
    }
    return out;
}

// Draws one of each fill shape on a 96 × 64 canvas: a rect, a rounded rect with four different
// radii, a circle, an ellipse, a path mixing quad and cubic segments, a self-crossing star and a
// half-transparent bar.
void draw_fills(Scene& s) {
    fill(s, Rect{4, 4, 28, 20}, red);
    fill(s, RoundedRect{{34, 4, 60, 28}, {2, 6, 10, 0}}, blue);
    fill(s, Circle{{80, 16}, 12}, green);
    fill(s, Ellipse{{16, 44}, 12, 6, 0.5}, Color{0.6f, 0.2f, 0.7f, 1});
    BezPath p;
    p.move_to({34, 56});
    p.quad_to({46, 28}, {58, 56});
    p.curve_to({52, 50}, {40, 62}, {34, 56});
    p.close_path();
    fill(s, p, Color{0.9f, 0.6f, 0.1f, 1});
    BezPath star;
    for (int i = 0; i < 5; ++i) {
        // Stepping 4π/5 (144°) visits every second corner of a pentagon, so the outline crosses
        // itself. Under even_odd, the inner pentagon stays unfilled. Starting at −π/2 puts the
        // first point at y 46 − 13, the top.
        const double a = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        const Point pt{80 + 13 * std::cos(a), 46 + 13 * std::sin(a)};
        i == 0 ? star.move_to(pt) : star.line_to(pt);
    }
    star.close_path();
    s.fill(FillRule::even_odd, Affine{}, Color{0.2f, 0.2f, 0.2f, 1}, std::nullopt, star);
    fill(s, Rect{4, 58, 28, 62}, Color{0, 0, 0, 0.5f});
}

void draw_strokes(Scene& s) {
    const Join joins[] = {Join::miter, Join::round, Join::bevel};
    const Cap caps[] = {Cap::butt, Cap::round, Cap::square};
    for (int i = 0; i < 3; ++i) {
        BezPath p;
        // Three 20-wide chevrons 32 apart, each pairing one join with one cap: miter with butt,
        // round with round, bevel with square.
        const double x = 10 + i * 32;
        p.move_to({x, 40});
        p.line_to({x + 10, 10});
        p.line_to({x + 20, 40});
        Stroke st;
        st.width = 6;
        st.join = joins[i];
        st.start_cap = st.end_cap = caps[i];
        s.stroke(st, Affine{}, blue, std::nullopt, p);
    }
    Stroke thin;
    thin.width = 1;
    // The rect is stroked at width 1 in user space, then scaled 3 in x, so its vertical sides come
    // out 3 px wide and its horizontal sides 1 px.
    s.stroke(thin, Affine::scale(3, 1), red, std::nullopt, Rect{3, 48, 30, 58});  // width scales with x
}

void draw_stroke_caps(Scene& s) {
    const Cap pairs[][2] = {{Cap::butt, Cap::round}, {Cap::square, Cap::butt}, {Cap::round, Cap::square}};
    for (int i = 0; i < 3; ++i) {
        BezPath p;
        const double y = 10 + i * 14;
        p.move_to({10, y});
        p.curve_to({30, y - 8}, {50, y + 8}, {70, y});
        Stroke st;
        st.width = 8;
        st.start_cap = pairs[i][0];
        st.end_cap = pairs[i][1];
        // Half alpha, so any spot painted twice where a cap meets the curve would show darker.
        s.stroke(st, Affine{}, Color{0.1f, 0.2f, 0.9f, 0.5f}, std::nullopt, p);  // caps not covered twice
    }
    // A closed outline has no ends: no caps.
    Stroke st;
    st.width = 4;
    st.start_cap = Cap::square;
    st.end_cap = Cap::round;
    s.stroke(st, Affine{}, red, std::nullopt, Rect{78, 6, 90, 40});
}

void draw_dashes(Scene& s) {
    Stroke st;
    st.width = 3;
    st.start_cap = st.end_cap = Cap::butt;
    // 8 units on, 4 off along an 88-unit line, with butt caps so each dash ends exactly at its
    // length.
    st.dash_pattern = {8, 4};
    BezPath line;
    line.move_to({4, 8});
    line.line_to({92, 8});
    s.stroke(st, Affine{}, black, std::nullopt, line);
    // The copy 8 px lower starts 6 units into the pattern, so its first dash is only 2 long and
    // every later dash shifts left by 6.
    st.dash_offset = 6;
    s.stroke(st, Affine::translate(0, 8), black, std::nullopt, line);
    st.dash_pattern = {2, 3, 8, 3};
    st.dash_offset = 0;
    // Round caps add half the width (1.5) beyond each end of each dash, so the 2-unit dashes show
    // as short rounded pills.
    st.start_cap = st.end_cap = Cap::round;
    s.stroke(st, Affine{}, red, std::nullopt, Circle{{30, 42}, 16});
    st.dash_pattern = {5, 5};
    s.stroke(st, Affine{}, blue, std::nullopt, RoundedRect::uniform({56, 28, 92, 58}, 8));
}

void draw_nested_clips(Scene& s) {
    // Pushes and pops pair as a stack: the three pops close, in order, the plain layer, the
    // rotated rect clip and the circle clip.
    s.push_clip_layer(Affine{}, Circle{{32, 32}, 28});
    fill(s, Rect{0, 0, 64, 64}, Color{0.8f, 0.8f, 0.95f, 1});
    s.push_clip_layer(Affine::rotate(0.3), Rect{20, 0, 44, 50});
    fill(s, Rect{0, 0, 64, 64}, blue);
    // A normal layer with its own rect clip: the red fill is limited to y 30..64, intersected with
    // both clips still open above it.
    s.push_layer(BlendMode{}, 1.0f, Affine{}, Rect{0, 30, 64, 64}, FillRule::non_zero);
    fill(s, Rect{0, 0, 64, 64}, red);
    s.pop_layer();
    s.pop_layer();
    fill(s, Rect{0, 56, 64, 64}, green);  // clipped by the circle only
    s.pop_layer();
    fill(s, Rect{0, 60, 10, 64}, black);  // outside every clip
}

// One 24 × 24 tile per mode: a backdrop of two bars, then a circle in a layer.
void draw_mode_tiles(Scene& s, int count, const std::function<BlendMode(int)>& mode) {
    for (int i = 0; i < count; ++i) {
        // Four tiles per row: index 5 sits at x 24, y 24. Sixteen tiles fill 96 × 96; fourteen
        // leave the last two tiles of the bottom row blank.
        const double x = (i % 4) * 24, y = (i / 4) * 24;
        fill(s, Rect{x + 2, y + 2, x + 14, y + 22}, Color{0.9f, 0.5f, 0.1f, 1});
        fill(s, Rect{x + 10, y + 2, x + 22, y + 12}, Color{0.2f, 0.6f, 0.8f, 0.6f});
        // The circle gets its own layer, so the mode combines the whole circle with the two bars
        // beneath it rather than acting per fill.
        s.push_layer(mode(i), 1.0f, Affine{}, Rect{x, y, x + 24, y + 24});
        fill(s, Circle{{x + 14, y + 14}, 8}, Color{0.3f, 0.2f, 0.9f, 0.8f});
        s.pop_layer();
    }
}

void draw_blend_modes(Scene& s) {
    // Indices 0..15 are cast straight to Mix, so the picture follows the order of Mix's first 16
    // values; compose stays src_over.
    draw_mode_tiles(s, 16, [](int i) { return BlendMode{static_cast<Mix>(i), Compose::src_over}; });
}

void draw_compose_ops(Scene& s) {
    // The same tiles for the first 14 Compose values, with the normal mix.
    draw_mode_tiles(s, 14, [](int i) { return BlendMode{Mix::normal, static_cast<Compose>(i)}; });
}

void draw_mix_and_compose(Scene& s) {
    const BlendMode modes[] = {{Mix::multiply, Compose::src_atop},
                               {Mix::screen, Compose::dest_over},
                               {Mix::difference, Compose::src_in},
                               {Mix::hue, Compose::xor_}};
    draw_mode_tiles(s, 4, [&](int i) { return modes[i]; });
}

void draw_alpha_layers(Scene& s) {
    fill(s, Rect{0, 0, 32, 48}, Color{0.1f, 0.1f, 0.1f, 1});
    // The whole group is faded to 0.5 once when the layer is popped.
    s.push_layer(BlendMode{}, 0.5f, Affine{}, Rect{0, 0, 64, 48});
    fill(s, Circle{{22, 24}, 14}, red);
    fill(s, Circle{{40, 24}, 14}, red);  // the overlap is not darker: the group is faded whole
    s.pop_layer();
}

void draw_luminance_mask(Scene& s) {
    fill(s, Rect{0, 0, 64, 32}, Color{0.9f, 0.9f, 0.2f, 1});
    s.push_layer(BlendMode{}, 1.0f, Affine{}, Rect{0, 0, 64, 32});
    fill(s, Rect{0, 0, 32, 32}, red);
    fill(s, Rect{32, 0, 64, 32}, blue);
    // Nested inside the colour layer: the mask's content is a vertical white-to-black gradient
    // with a black dot. The red and blue halves fade toward the bottom, and the dot cuts a hole at
    // the centre.
    s.push_luminance_mask_layer(1.0f, Affine{}, Rect{0, 0, 64, 32});
    fill(s, Rect{0, 0, 64, 32}, two_stop(LinearGradient{{0, 0}, {0, 32}}, white, black));
    fill(s, Circle{{32, 16}, 6}, black);
    s.pop_layer();
    s.pop_layer();
}

void draw_images(Scene& s) {
    const Image img = checker();
    // Box 24 × 16 at each of four places: contain, cover (clipped), fill, natural.
    const double boxes[4][2] = {{4, 4}, {36, 4}, {4, 36}, {36, 36}};
    for (const auto& b : boxes)
        fill(s, Rect{b[0], b[1], b[0] + 24, b[1] + 16}, Color{0.85f, 0.85f, 0.85f, 1});
    // The checker is 4 × 4. Contain scales by the tighter side: 16 / 4 = 4, giving 16 × 16 centred
    // with x offset (24 − 16) / 2 = 4. Cover scales by the looser side: 24 / 4 = 6, giving 24 × 24
    // placed at y 4 + (16 − 24) / 2 = 0 and cut by the box clip.
    const double contain = 16.0 / 4, cover = 24.0 / 4;
    s.draw_image(img, Affine::translate(4 + (24 - 4 * contain) / 2, 4) * Affine::scale(contain, contain));
    s.push_clip_layer(Affine{}, Rect{36, 4, 60, 20});
    s.draw_image(img, Affine::translate(36, 4 + (16 - 4 * cover) / 2) * Affine::scale(cover, cover));
    s.pop_layer();
    // Fill stretches unevenly: 4 × 6 = 24 wide and 4 × 4 = 16 tall. The natural draw below keeps 4
    // × 4 at scale 1, centred by offsets (24 − 4) / 2 = 10 and (16 − 4) / 2 = 6.
    s.draw_image(img, Affine::translate(4, 36) * Affine::scale(6, 4));
    s.draw_image(img, Affine::translate(36 + 10, 36 + 6));
    Image smooth = img;
    smooth.quality = ImageQuality::high;
    // Transforms apply right to left: scale by 6, rotate by 0.4 rad, then move to (66, 4).
    s.draw_image(smooth, Affine::translate(66, 4) * Affine::rotate(0.4) * Affine::scale(6, 6));
    Image faded = img;
    faded.alpha = 0.5f;
    faded.quality = ImageQuality::low;
    s.draw_image(faded, Affine::translate(68, 40) * Affine::scale(5, 5));
}

void draw_glyph_runs(Scene& s) {
    const auto hola = glyphs_of("Hola!", 20);
    GlyphRun run;
    run.font = mono().font;
    run.font_size = 20;
    run.transform = Affine::translate(4, 22);
    // The pen positions from glyphs_of were made for size 20, the same as font_size, so the glyphs
    // sit 12 apart.
    run.glyphs = hola;
    run.brush = black;
    s.draw_glyphs(run);
    run.transform = Affine::translate(4, 46);
    run.brush = two_stop(LinearGradient{{0, 0}, {60, 0}}, red, blue);
    s.draw_glyphs(run);
    run.transform = Affine::translate(70, 46) * Affine::rotate(-0.3);
    run.font_size = 12;
    run.glyph_transform = Affine{1, 0, -0.3, 1, 0, 0};
    const auto ab = glyphs_of("ab", 12);
    run.glyphs = ab;
    run.brush = green;
    run.brush_alpha = 0.6f;
    s.draw_glyphs(run);
    Stroke outline;
    outline.width = 0.8;
    run.style = outline;
    // Fields left on run from the green call stay unless changed: the glyph transform and the 0.6
    // alpha are cleared here, while the glyphs "ab" are kept.
    run.glyph_transform.reset();
    run.brush_alpha = 1;
    run.brush = red;
    run.font_size = 18;
    run.transform = Affine::translate(68, 20);
    s.draw_glyphs(run);
}

void draw_blurred(Scene& s) {
    // A dark blurred shape is drawn first, then a white rounded rect 2 px up and to the left over
    // it, so only the blurred edge shows, as a shadow.
    s.draw_blurred_rounded_rect(Affine{}, Rect{10, 10, 40, 34}, Color{0, 0, 0, 0.6f}, 6, 3);
    fill(s, RoundedRect::uniform({8, 8, 38, 32}, 6), white);
    s.draw_blurred_rounded_rect(Affine::translate(50, 8), Rect{0, 0, 30, 30}, blue, 15, 6);
    s.draw_blurred_rounded_rect(Affine::translate(8, 44) * Affine::scale(2, 1), Rect{0, 0, 10, 12}, red, 2,
                                0);
}

void draw_gradients(Scene& s) {
    const Extend extends[] = {Extend::pad, Extend::repeat, Extend::reflect};
    for (int i = 0; i < 3; ++i) {
        const double y = 2 + i * 12;
        // The gradient runs only from x 14 to 26 inside a 44-wide bar, so the parts outside that
        // span show each extend mode.
        fill(s, Rect{2, y, 46, y + 10}, two_stop(LinearGradient{{14, 0}, {26, 0}}, red, blue, extends[i]));
    }
    Gradient radial = two_stop(RadialGradient{{70, 16}, 2, {74, 18}, 14}, white, green);
    fill(s, Rect{48, 2, 94, 34}, radial);
    Gradient sweep;
    // A full turn, from 0 to 2π, with red at both ends, so the seam where the sweep starts shows
    // no jump in colour.
    sweep.kind = SweepGradient{{24, 56}, 0, float(2 * std::numbers::pi)};
    sweep.stops = {ColorStop::srgb(0, red), ColorStop::srgb(0.5f, green), ColorStop::srgb(1, red)};
    fill(s, Circle{{24, 56}, 18}, sweep);
    // The same two colours interpolated in sRGB, Oklab and Oklch (the long way round).
    const ColorSpace spaces[] = {ColorSpace::srgb, ColorSpace::oklab, ColorSpace::oklch};
    for (int i = 0; i < 3; ++i) {
        Gradient g =
            two_stop(LinearGradient{{48, 0}, {94, 0}}, Color{0.1f, 0.2f, 1, 1}, Color{1, 0.9f, 0.1f, 1});
        g.interpolation = spaces[i];
        g.hue = HueDirection::longer;
        const double y = 40 + i * 10;
        fill(s, Rect{48, y, 94, y + 8}, g);
    }
    // A gradient placed by a brush transform: unit square to the box. Without
    // it the same gradient ends at x = 1 and pads red from there.
    fill(s, Rect{2, 75, 94, 78}, two_stop(LinearGradient{{0, 0}, {1, 0}}, black, red));
    // The brush transform maps gradient x 0..1 to x 2..94, so the black-to-white ramp spans the
    // bar. At x 48, the gradient coordinate is (48 − 2) / 92 = 0.5, mid-grey.
    s.fill(FillRule::non_zero, Affine{}, two_stop(LinearGradient{{0, 0}, {1, 0}}, black, white),
           Affine::translate(2, 0) * Affine::scale(92, 1), Rect{2, 79, 94, 82});
}

// One golden picture: its name, which is also its PNG file name, the canvas size, and the function
// that draws it.
struct GoldenCase {
    const char* name;
    std::uint32_t width, height;
    void (*draw)(Scene&);
};

constexpr GoldenCase golden_cases[] = {
    {"fills", 96, 64, draw_fills},
    {"strokes", 96, 64, draw_strokes},
    {"stroke_caps", 96, 48, draw_stroke_caps},
    {"dashes", 96, 64, draw_dashes},
    {"nested_clips", 64, 64, draw_nested_clips},
    {"blend_modes", 96, 96, draw_blend_modes},
    {"compose_ops", 96, 96, draw_compose_ops},
    {"mix_and_compose", 96, 24, draw_mix_and_compose},
    {"alpha_layers", 64, 48, draw_alpha_layers},
    {"luminance_mask", 64, 32, draw_luminance_mask},
    {"images", 96, 64, draw_images},
    {"glyph_runs", 96, 56, draw_glyph_runs},
    {"blurred_rounded_rects", 96, 64, draw_blurred},
    {"gradients", 96, 84, draw_gradients},
};

TEST(Golden, EveryPrimitive) {
    for (const GoldenCase& c : golden_cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.draw(s);
        Renderer r;
        // Each case gets a fresh Scene and Renderer over a white base; a render error stops the
        // test with its text before any comparison.
        const auto px = r.render_to_pixels(s, c.width, c.height, white);
        ASSERT_TRUE(px) << to_string(px.error());
        EXPECT_TRUE(matches_golden(c.name, *px));
    }
}

TEST(Golden, TransparentBaseKeepsPremultipliedEdges) {
    Scene s;
    fill(s, Circle{{16, 16}, 10}, Color{1, 0, 0, 0.5f});
    Renderer r;
    const auto px = r.render_to_pixels(s, 32, 32, Color{0, 0, 0, 0});
    ASSERT_TRUE(px);
    EXPECT_TRUE(matches_golden("transparent_base", *px));
    // rgba gives premultiplied bytes: red at alpha 0.5 reads about 128 in the red channel and 128
    // in alpha, where straight colour would read 255 red.
    const auto centre = px->rgba(16, 16);
    EXPECT_NEAR(centre[0], 128, 1);
    EXPECT_NEAR(centre[3], 128, 1);
}

// The two-step mix-and-compose matches the W3C formula at one pixel: multiply
// and source-atop over an opaque backdrop.
TEST(Golden, MixThenComposeFollowsTheFormula) {
    Scene s;
    fill(s, Rect{0, 0, 4, 4}, Color{0.8f, 0.4f, 0.2f, 1});
    s.push_layer(BlendMode{Mix::multiply, Compose::src_atop}, 1.0f, Affine{}, Rect{0, 0, 4, 4});
    fill(s, Rect{0, 0, 4, 4}, Color{0.5f, 1.0f, 0.5f, 0.5f});
    s.pop_layer();
    Renderer r;
    const auto px = r.render_to_pixels(s, 4, 4, white);
    ASSERT_TRUE(px);
    // Mixed source = B(cb, cs) (opaque backdrop); atop: as·Cs' + (1 − as)·Cb.
    const float cb[3] = {0.8f, 0.4f, 0.2f}, cs[3] = {0.5f, 1.0f, 0.5f};
    const auto p = px->rgba(2, 2);
    for (int i = 0; i < 3; ++i) {
        // Worked for red: cb 0.8 and cs 0.5 give 0.5 · 0.4 + 0.5 · 0.8 = 0.6, about 153.
        // Source-atop keeps the backdrop's alpha, so alpha stays 255.
        const float expected = 0.5f * cb[i] * cs[i] + 0.5f * cb[i];
        EXPECT_NEAR(p[i], expected * 255, 3) << i;
    }
    EXPECT_EQ(p[3], 255);
}

// Gradients interpolate premultiplied colours, whatever the space: halfway from
// transparent blue to opaque red is red at half alpha, with no blue in it.
TEST(Golden, GradientsInterpolatePremultipliedColours) {
    const ColorSpace spaces[] = {ColorSpace::srgb, ColorSpace::linear_srgb, ColorSpace::oklab};
    for (ColorSpace space : spaces) {
        SCOPED_TRACE(int(space));
        Gradient g = two_stop(LinearGradient{{0, 0}, {100, 0}}, Color{0, 0, 1, 0}, Color{1, 0, 0, 1});
        g.interpolation = space;
        Scene s;
        fill(s, Rect{0, 0, 100, 2}, g);
        Renderer r;
        const auto px = r.render_to_pixels(s, 100, 2, Color{0, 0, 0, 0});
        ASSERT_TRUE(px);
        // Pixel 50 sits near t = 0.5. The transparent stop premultiplies to (0, 0, 0, 0), so
        // halfway is (0.5, 0, 0, 0.5): about 128 red, no blue, alpha 128.
        const auto p = px->rgba(50, 1);
        EXPECT_NEAR(p[0], 128, 3);
        EXPECT_LE(p[2], 2);
        EXPECT_NEAR(p[3], 128, 3);
    }
}

// Stops out of order move up to the stop before them; equal offsets make a
// hard edge.
TEST(Golden, GradientStopsOutOfOrderAndHardEdges) {
    Gradient g;
    g.kind = LinearGradient{{0, 0}, {100, 0}};
    g.interpolation = ColorSpace::oklab;
    // The 0.2 stop falls below the 0.5 before it and is moved up to 0.5, so red holds up to the
    // middle and then turns blue at once. Pixels 48 and 52 sit on either side of that edge at x
    // 50.
    g.stops = {ColorStop::srgb(0, red), ColorStop::srgb(0.5f, red), ColorStop::srgb(0.2f, blue),
               ColorStop::srgb(1, blue)};
    Scene s;
    fill(s, Rect{0, 0, 100, 2}, g);
    Renderer r;
    const auto px = r.render_to_pixels(s, 100, 2, white);
    ASSERT_TRUE(px);
    EXPECT_GT(px->rgba(48, 1)[0], 200);
    EXPECT_LT(px->rgba(48, 1)[2], 60);
    EXPECT_LT(px->rgba(52, 1)[0], 60);
    EXPECT_GT(px->rgba(52, 1)[2], 200);
}

}  // namespace
}  // namespace vossmer::raster
