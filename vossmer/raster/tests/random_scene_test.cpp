// Random scenes, with out-of-range and non-finite values among them: every one
// renders without a Cairo failure, and drawing only what changed after a small
// edit gives the picture of a full redraw (give or take Cairo's rounding).

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster {
namespace {

const Font& any_font() {
    // Read once. If the file cannot be opened, the stream yields no bytes and the font is built
    // from an empty blob.
    static const Font font = [] {
        std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                         std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        return Font::from_blob(std::make_shared<const Blob>(std::move(bytes)));
    }();
    return font;
}

const Image& any_image() {
    // 6 × 5 pixels of four bytes each. The red byte i × 40 wraps in uint8_t from i = 7 on (280 →
    // 24).
    static const Image image = [] {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 6 * 5; ++i)
            px.insert(px.end(),
                      {std::uint8_t(i * 40), std::uint8_t(255 - i * 8), 90, std::uint8_t(100 + i * 5)});
        return Image::from_rgba8(std::move(px), 6, 5);
    }();
    return image;
}

// Two generators with the same seed draw the same random sequence, so they make the same scene.
// The one difference is that every transform() made during operation edit_ is shifted 3 px to the
// right. An edit of -1 never matches, so that generator gives the unedited scene.
class Generator {
  public:
    Generator(std::uint32_t seed, int edit) : rng_(seed), edit_(edit) {}

    Scene make() {
        Scene s;
        // Between 12 and 31 operations. With edit_ = seed % 12, the edited operation always
        // exists, though it may be one that makes no transform.
        const int ops = 12 + int(rng_() % 20);
        int depth = 0;
        for (int op = 0; op < ops; ++op) {
            // Reset on every operation, so only transforms drawn during the edited one pick up the
            // shift.
            shift_ = op == edit_ ? 3.0 : 0.0;
            // Nine cases: fill takes two, so it comes up about twice as often as each other kind.
            switch (rng_() % 9) {
                case 0:
                case 1:
                    s.fill(rng_() % 2 ? FillRule::even_odd : FillRule::non_zero, transform(), brush(),
                           maybe_brush_transform(), shape());
                    break;
                case 2:
                    s.stroke(stroke(), transform(), brush(), std::nullopt, shape());
                    break;
                case 3:
                    // Layers nest at most 4 deep, and a pop is only issued while a layer is open.
                    if (depth < 4) {
                        s.push_layer(BlendMode{Mix(rng_() % 16), Compose(rng_() % 14)},
                                     float(real(-0.2, 1.2)), transform(), shape());
                        ++depth;
                    }
                    break;
                case 4:
                    if (depth > 0) {
                        s.pop_layer();
                        --depth;
                    }
                    break;
                case 5:
                    s.draw_blurred_rounded_rect(transform(), rect(), colour(), real(-2, 10), real(-1, 6));
                    break;
                case 6:
                    s.draw_image(image(), transform());
                    break;
                case 7:
                    glyphs(s);
                    break;
                case 8:
                    if (depth < 4 && rng_() % 3 == 0) {
                        s.push_luminance_mask_layer(float(real(0, 1)), transform(), shape());
                        ++depth;
                    }
                    break;
            }
        }
        return s;
    }

  private:
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    // Now and then a value no caller should pass.
    double wild(double v) {
        // 1 in 40 calls each gives NaN, infinity or -1e30; the other 37 return v unchanged.
        switch (rng_() % 40) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            case 2:
                return -1e30;
            default:
                return v;
        }
    }

    Affine transform() {
        Affine t = Affine::translate(real(-10, 90) + shift_, real(-10, 70));
        // Two in five draws keep the plain translation; the others add a rotation, a scale
        // (possibly mirrored in x), or a skew.
        switch (rng_() % 5) {
            case 0:
                t = t * Affine::rotate(real(-3, 3));
                break;
            case 1:
                t = t * Affine::scale(real(-2, 3), real(0.2, 2));
                break;
            case 2:
                t = t * Affine{1, 0, real(-1, 1), 1, 0, 0};
                break;
            default:
                break;
        }
        // The translation, shift included, can become non-finite here.
        t.e = wild(t.e);
        // Replacing t with a zero x scale collapses the shape and also drops the edit shift.
        if (rng_() % 50 == 0) t = Affine::scale(0, 1);
        return t;
    }

    std::optional<Affine> maybe_brush_transform() {
        // Two in three calls give no brush transform.
        if (rng_() % 3) return std::nullopt;
        return Affine::translate(real(-5, 5), real(-5, 5)) * Affine::scale(real(0.5, 30), real(0.5, 30));
    }

    Color colour() {
        // Red may fall outside 0..1, alpha may reach 1.2, and blue can be wild.
        return Color{float(real(-0.1, 1.1)), float(real(0, 1)), float(wild(real(0, 1))), float(real(0, 1.2))};
    }

    Rect rect() {
        const double x = real(-20, 40), y = real(-20, 40);
        // The width may be negative (x1 < x0), and the bottom edge can be wild.
        return Rect{x, y, x + real(-5, 40), wild(y + real(0, 30))};
    }

    Shape shape() {
        switch (rng_() % 4) {
            case 0:
                return rect();
            case 1:
                return RoundedRect{rect(), {real(-2, 12), real(0, 30), real(0, 5), real(0, 8)}};
            case 2:
                return Circle{{real(-5, 40), real(-5, 40)}, wild(real(-2, 20))};
            default: {
                BezPath p;
                p.move_to({real(0, 40), real(0, 40)});
                const int n = 1 + int(rng_() % 5);
                for (int i = 0; i < n; ++i) {
                    switch (rng_() % 3) {
                        case 0:
                            p.line_to({real(-5, 50), wild(real(-5, 50))});
                            break;
                        case 1:
                            p.quad_to({real(-5, 50), real(-5, 50)}, {real(-5, 50), real(-5, 50)});
                            break;
                        default:
                            p.curve_to({real(-5, 50), real(-5, 50)}, {real(-5, 50), real(-5, 50)},
                                       {real(-5, 50), real(-5, 50)});
                    }
                }
                if (rng_() % 2) p.close_path();
                return p;
            }
        }
    }

    Stroke stroke() {
        Stroke st;
        st.width = wild(real(0, 8));
        st.join = Join(rng_() % 3);
        st.start_cap = Cap(rng_() % 3);
        // Half the time both caps match; otherwise the end cap is drawn separately and may still
        // match.
        st.end_cap = rng_() % 2 ? st.start_cap : Cap(rng_() % 3);
        st.miter_limit = real(0.5, 12);
        // A third of strokes get a dash pattern, whose first entry may be negative.
        if (rng_() % 3 == 0) st.dash_pattern = {real(-1, 8), real(0, 6), real(0, 3)};
        st.dash_offset = real(-5, 5);
        return st;
    }

    Brush brush() {
        switch (rng_() % 5) {
            case 0: {
                Gradient g;
                g.kind = LinearGradient{{real(0, 40), real(0, 40)}, {real(0, 40), real(0, 40)}};
                g.extend = Extend(rng_() % 3);
                g.interpolation = ColorSpace(rng_() % 5);
                g.hue = HueDirection(rng_() % 4);
                g.stops = {ColorStop::srgb(0, colour()), ColorStop::srgb(float(real(0, 1)), colour()),
                           ColorStop::srgb(1, colour())};
                return g;
            }
            case 1: {
                Gradient g;
                g.kind = RadialGradient{{real(0, 40), real(0, 40)},
                                        float(real(-1, 5)),
                                        {real(0, 40), real(0, 40)},
                                        float(real(0, 30))};
                g.stops = {ColorStop::srgb(0, colour()), ColorStop::srgb(1, colour())};
                return g;
            }
            case 2: {
                Gradient g;
                g.kind = SweepGradient{{real(0, 40), real(0, 40)}, float(real(-1, 3)), float(real(-1, 7))};
                g.extend = Extend(rng_() % 3);
                g.stops = {ColorStop::srgb(0, colour()), ColorStop::srgb(1, colour())};
                return g;
            }
            case 3:
                return image();
            default:
                return colour();
        }
    }

    Image image() {
        // Starts from the shared pixels, then sets quality, extend and alpha (up to 1.2) per use.
        Image img = any_image();
        img.quality = ImageQuality(rng_() % 3);
        img.x_extend = img.y_extend = Extend(rng_() % 3);
        img.alpha = float(real(0, 1.2));
        return img;
    }

    void glyphs(Scene& s) {
        std::vector<Glyph> gs;
        const int n = int(rng_() % 6);
        for (int i = 0; i < n; ++i)
            gs.push_back({std::uint32_t(rng_() % 120), float(i * 7), float(wild(0))});
        GlyphRun run;
        run.font = any_font();
        // The size may be negative or non-finite.
        run.font_size = float(wild(real(-2, 24)));
        run.transform = transform();
        if (rng_() % 4 == 0) run.glyph_transform = Affine{1, 0, -0.3, 1, 0, 0};
        if (rng_() % 4 == 0) {
            Stroke st;
            st.width = real(0, 2);
            run.style = st;
        }
        run.brush = brush();
        run.brush_alpha = float(real(0, 1));
        run.glyphs = gs;
        s.draw_glyphs(run);
    }

    std::mt19937 rng_;
    int edit_;
    double shift_ = 0.0;
};

TEST(RandomScenes, RenderWithoutFailureAndRedrawOnlyWhatChanged) {
    constexpr std::uint32_t w = 64, h = 48;
    int partial = 0;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        // The same seed makes the unedited scene and, for the edit, the scene with operation seed
        // % 12 shifted.
        const Scene before = Generator(seed, -1).make();
        const Scene after = Generator(seed, int(seed % 12)).make();
        Renderer incremental, full;
        const Color base{1, 1, 1, 1};
        // incremental renders before and then after, so its second render may redraw only the
        // changed area. full renders after from scratch, as the reference.
        auto first = incremental.render_to_pixels(before, w, h, base);
        // An ASSERT ends the whole test, not just this seed.
        ASSERT_TRUE(first) << to_string(first.error());
        const auto a = incremental.render_to_pixels(after, w, h, base);
        const auto b = full.render_to_pixels(after, w, h, base);
        ASSERT_TRUE(a && b);
        // Cairo may round a clipped group differently by one: a place left
        // out of the redraw shows as a larger difference.
        int differing = 0;
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const auto pa = a->rgba(x, y), pb = b->rgba(x, y);
                for (int c = 0; c < 4; ++c)
                    differing += std::abs(int(pa[c]) - int(pb[c])) > 2;
            }
        }
        EXPECT_EQ(differing, 0);
        // The bool adds 1 when the second render of incremental touched fewer pixels than the
        // whole 64 × 48 target.
        partial += incremental.last_redrawn_pixels() < w * h;
    }
    // Most edits are small: the test must exercise partial redraws.
    EXPECT_GT(partial, 50);
}

}  // namespace
}  // namespace vossmer::raster
