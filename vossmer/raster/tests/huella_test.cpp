/*
 * Tests for the scene fingerprint (huella_escena), its per-stream hashes (huella_por_tramo) and
 * the flat list of path coordinates (coords_de_paths). record() turns a Drawing, a bundle of
 * knobs, into one fixed Scene: a transformed filled rectangle, a stroked circle, a clip layer
 * holding a radial gradient fill and an image, and a two-glyph run. The tests change one knob at a
 * time against a base drawing. They expect the whole fingerprint to move and, where a stream is
 * named, that stream's hash to move as well. Rewriting an image's pixels in place is expected to
 * leave the fingerprint unchanged.
 */
#include "vossmer-raster/huella.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace vossmer::raster {
namespace {

using huella::coords_de_paths;
using huella::huella_escena;
using huella::huella_por_tramo;

// The knobs of one small drawing; each test case turns one of them.
struct Drawing {
    double path_x = 10.0;
    Color colour{0.2f, 0.4f, 0.6f, 1.0f};
    Affine transform = Affine::translate(3, 4);
    float glyph_x = 12.0f;
    double stroke_width = 2.0;
    double clip_y = 0.0;
    float stop_offset = 1.0f;
    // from_rgba8 is called again in the "image id" case with equal pixels; that case expects a
    // different fingerprint, so the image identity is part of the hash, not just its size.
    Image image = Image::from_rgba8(std::vector<std::uint8_t>(8 * 8 * 4, 255), 8, 8);
    Font font;
};

Font test_font() {
    // The blob is static, so every test_font() call wraps the same blob, and fingerprints match
    // across calls; the "font" case builds a different blob.
    static const auto blob = std::make_shared<const Blob>(std::vector<std::uint8_t>{1, 2, 3});
    return Font::from_blob(blob);
}

void record(Scene& s, const Drawing& d) {
    s.fill(FillRule::non_zero, d.transform, d.colour, std::nullopt, Rect{d.path_x, 5, d.path_x + 20, 25});
    Stroke st;
    st.width = d.stroke_width;
    s.stroke(st, Affine{}, Color{0, 0, 0, 1}, std::nullopt, Circle{{30, 30}, 8});
    s.push_clip_layer(Affine{}, Rect{0, d.clip_y, 50, 50});
    Gradient g;
    g.kind = RadialGradient{{5, 5}, 0, {5, 5}, 10};
    g.stops = {ColorStop::srgb(0, Color{1, 1, 1, 1}), ColorStop::srgb(d.stop_offset, Color{0, 0, 0, 1})};
    s.fill(FillRule::non_zero, Affine{}, g, std::nullopt, Rect{0, 0, 10, 10});
    s.draw_image(d.image, Affine::translate(20, 20));
    s.pop_layer();
    const Glyph glyphs[] = {{36, d.glyph_x, 40}, {37, 20, 40}};
    GlyphRun run;
    run.font = d.font;
    run.font_size = 14;
    run.glyphs = glyphs;
    s.draw_glyphs(run);
}

std::uint64_t fingerprint(const Drawing& d) {
    Scene s;
    record(s, d);
    // huella_escena returns an optional; EmptySceneStreams shows it holds a value even for an
    // empty scene.
    return *huella_escena(s);
}

TEST(Huella, SameDrawingCallsGiveTheSameFingerprint) {
    Drawing d;
    d.font = test_font();
    EXPECT_EQ(fingerprint(d), fingerprint(d));
    Scene a, b;
    record(a, d);
    record(b, d);
    EXPECT_EQ(huella_por_tramo(a), huella_por_tramo(b));
}

TEST(Huella, AnyChangeToTheDrawingChangesTheFingerprint) {
    Drawing base;
    base.font = test_font();
    const std::uint64_t before = fingerprint(base);
    struct Case {
        const char* name;
        std::function<void(Drawing&)> change;
        const char* stream;  // the per-stream value that must move too, or nullptr
    };
    const Case cases[] = {
        {"path moved a little", [](Drawing& d) { d.path_x += 0.01; }, "path_data"},
        {"path moved far", [](Drawing& d) { d.path_x += 500; }, "path_data"},
        {"colour", [](Drawing& d) { d.colour.g = 0.41f; }, "draw_data"},
        {"transform", [](Drawing& d) { d.transform = Affine::translate(3, 4.5); }, "transforms"},
        {"negative zero", [](Drawing& d) { d.transform = Affine{1, -0.0, 0, 1, 3, 4}; }, "transforms"},
        {"glyph position", [](Drawing& d) { d.glyph_x = 12.5f; }, "resources"},
        {"stroke width", [](Drawing& d) { d.stroke_width = 3.0; }, nullptr},
        {"clip shape", [](Drawing& d) { d.clip_y = 1.0; }, "path_data"},
        {"gradient stop", [](Drawing& d) { d.stop_offset = 0.9f; }, "resources"},
        {"image id, same size",
         [](Drawing& d) { d.image = Image::from_rgba8(std::vector<std::uint8_t>(8 * 8 * 4, 255), 8, 8); },
         "resources"},
        {"font",
         [](Drawing& d) {
             d.font = Font::from_blob(std::make_shared<const Blob>(std::vector<std::uint8_t>{1}));
         },
         "resources"},
    };
    Scene base_scene;
    record(base_scene, base);
    const auto base_streams = huella_por_tramo(base_scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d = base;
        c.change(d);
        Scene s;
        record(s, d);
        EXPECT_NE(*huella_escena(s), before);
        if (c.stream) {
            const auto streams = huella_por_tramo(s);
            // Streams are matched by index against the base, which relies on both lists having the
            // same names in the same order.
            for (std::size_t i = 0; i < streams.size(); ++i) {
                if (streams[i].first == c.stream) {
                    EXPECT_NE(streams[i].second, base_streams[i].second);
                }
            }
        }
    }
}

TEST(Huella, NewPixelsUnderTheSameImageIdKeepTheFingerprint) {
    Drawing d;
    d.font = test_font();
    const std::uint64_t before = fingerprint(d);
    // The pixels are changed in place behind the same image, and the fingerprint must not notice.
    // Only the image's identity and settings are hashed, not its bytes.
    auto pixels = d.image.data->bytes_mut();
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{7});
    EXPECT_EQ(fingerprint(d), before);
}

TEST(Huella, EmptySceneStreams) {
    const Scene empty;
    const auto streams = huella_por_tramo(empty);
    const char* names[] = {"path_tags", "path_data", "draw_tags", "draw_data", "transforms", "resources"};
    for (std::size_t i = 0; i < streams.size(); ++i)
        EXPECT_EQ(streams[i].first, names[i]);
    // The hash of no input. The first five streams of an empty scene equal it; resources does not.
    const std::uint64_t no_input = huella::Hasher{}.finish();
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(streams[i].second, no_input) << names[i];
    EXPECT_NE(streams[5].second, no_input);
    EXPECT_TRUE(coords_de_paths(empty).empty());
    EXPECT_TRUE(huella_escena(empty).has_value());
}

TEST(Huella, CoordsAreThePathDataAsFloats) {
    Scene s;
    s.fill(FillRule::non_zero, Affine{}, Color{0, 0, 0, 1}, std::nullopt, Rect{1.5, 2, 3, 4.25});
    // A rectangle is stored as its four corners, clockwise from (x0, y0), narrowed to float.
    EXPECT_EQ(coords_de_paths(s), (std::vector<float>{1.5f, 2, 3, 2, 3, 4.25f, 1.5f, 4.25f}));
}

TEST(Huella, HashTransformFeedsBitPatterns) {
    huella::Hasher a, b;
    huella::hash_transform(Transform::from(Affine{}), a);
    huella::hash_transform(Transform::from(Affine{1, -0.0, 0, 1, 0, 0}), b);
    EXPECT_NE(a.finish(), b.finish());
}

}  // namespace
}  // namespace vossmer::raster
