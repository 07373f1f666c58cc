#pragma once
// The vector scene: a display list recorded by drawing calls (fill, stroke,
// layers, images, glyph runs, blurred rounded rectangles) into flat streams of
// words. The streams are what the renderer replays and what the fingerprint
// hashes, so an unchanged drawing can be recognised without rendering it.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "vossmer-raster/geometry.hpp"
#include "vossmer-raster/glyph_run.hpp"
#include "vossmer-raster/paint.hpp"

namespace vossmer::raster {

// One byte per path element or state change in the path-tag stream.
enum class PathTag : std::uint8_t {
    move_to = 1,    // 2 words of path data
    line_to = 2,    // 2 words
    quad_to = 3,    // 4 words
    cubic_to = 4,   // 6 words
    close = 5,      // no data
    path_end = 6,   // ends the geometry of one draw object
    transform = 7,  // the next draw objects use the next entry of the transform stream
    style = 8,      // the next draw objects use the next entry of the style stream
};

// One word per draw object in the draw-tag stream.
enum class DrawTag : std::uint32_t {
    color = 1,
    linear_gradient = 2,
    radial_gradient = 3,
    sweep_gradient = 4,
    image = 5,
    blur_rect = 6,
    begin_clip = 7,
    end_clip = 8,
};
// Set on a brush draw tag whose geometry is a glyph run instead of a path.
inline constexpr std::uint32_t draw_tag_glyphs = 0x100;

// A 2×2 matrix then the translation, as f32: a, b, c, d, e, f.
struct Transform {
    std::array<float, 6> m{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    static Transform from(const Affine& a);
    Affine to_affine() const;
    friend bool operator==(const Transform&, const Transform&) = default;
};

// How the paths that follow are drawn: word 0 holds flags in its low 16 bits and
// the miter limit (upper half of its f32 bits) in its high 16 bits; word 1 is the
// line width as f32 bits.
struct Style {
    static constexpr std::uint32_t stroke_flag = 1u << 15;
    static constexpr std::uint32_t even_odd_flag = 1u << 14;
    // Bits 0-1 join, 2-3 start cap, 4-5 end cap.
    std::uint32_t flags_and_miter_limit = 0;
    std::uint32_t line_width = 0;

    static Style fill(FillRule rule);
    static Style from_stroke(const Stroke& s);
    bool is_stroke() const { return (flags_and_miter_limit & stroke_flag) != 0; }
    FillRule fill_rule() const;
    Join join() const { return static_cast<Join>(flags_and_miter_limit & 3u); }
    Cap start_cap() const { return static_cast<Cap>((flags_and_miter_limit >> 2) & 3u); }
    Cap end_cap() const { return static_cast<Cap>((flags_and_miter_limit >> 4) & 3u); }
    float miter_limit() const;
    float width() const;
    friend bool operator==(const Style&, const Style&) = default;
};

// A colour ramp, a glyph run or an image that the draw data refer to and that the
// renderer resolves when it replays the scene.
struct RampPatch {
    std::uint32_t draw_data_offset = 0;
    std::uint32_t stops_start = 0;
    std::uint32_t stops_end = 0;
    Extend extend = Extend::pad;
};
struct GlyphRunPatch {
    std::uint32_t run_index = 0;
};
struct ImagePatch {
    std::uint32_t draw_data_offset = 0;
    Image image;  // enters the fingerprint by id and size, never by pixels
};
using Patch = std::variant<RampPatch, GlyphRunPatch, ImagePatch>;

// A glyph run as recorded: its glyphs and coordinates are ranges of the shared
// glyph and coordinate streams.
struct EncodedGlyphRun {
    Font font;
    Transform transform;
    std::optional<Transform> glyph_transform;
    float font_size = 0.0f;
    bool hint = false;
    Style style;
    std::uint32_t glyphs_start = 0, glyphs_end = 0;
    std::uint32_t coords_start = 0, coords_end = 0;
};

struct Resources {
    std::vector<Patch> patches;
    std::vector<ColorStop> color_stops;
    std::vector<Glyph> glyphs;
    std::vector<EncodedGlyphRun> glyph_runs;
    std::vector<std::int16_t> normalized_coords;
};

// The recorded form of a scene.
struct Encoding {
    std::vector<std::uint8_t> path_tags;
    std::vector<std::uint32_t> path_data;
    std::vector<std::uint32_t> draw_tags;
    std::vector<std::uint32_t> draw_data;
    std::vector<Transform> transforms;
    std::vector<Style> styles;
    Resources resources;
    std::uint32_t n_paths = 0;
    std::uint32_t n_path_segments = 0;
    std::uint32_t n_clips = 0;  // begin and end clips both count
    std::uint32_t n_open_clips = 0;
    std::uint32_t flags = 0;

    static constexpr std::uint32_t flag_blend_layers = 1u << 0;    // a layer needs a group
    static constexpr std::uint32_t flag_luminance_mask = 1u << 1;  // a layer is a luminance mask
};

// What kind of group a begin-clip opens (draw data word 2).
enum class LayerKind : std::uint32_t { clip = 0, blend = 1, luminance_mask = 2 };

class Scene {
  public:
    // Empties every stream, keeping their storage for the next frame.
    void reset();

    void fill(FillRule rule, const Affine& transform, const Brush& brush,
              const std::optional<Affine>& brush_transform, const Shape& shape);
    void stroke(const Stroke& style, const Affine& transform, const Brush& brush,
                const std::optional<Affine>& brush_transform, const Shape& shape);

    // Opens a layer clipped to `clip` (under `transform`): what is drawn until the
    // matching pop_layer is composited onto what lies below with `blend` and
    // `alpha` (clamped to 0..1).
    void push_layer(BlendMode blend, float alpha, const Affine& transform, const Shape& clip,
                    FillRule clip_rule = FillRule::non_zero);
    // A layer that only clips (normal mix, source-over, alpha 1).
    void push_clip_layer(const Affine& transform, const Shape& clip, FillRule clip_rule = FillRule::non_zero);
    // A layer whose content is turned into a mask: the luminance of its colours
    // times their alpha keeps (destination-in) what lies below inside the clip.
    void push_luminance_mask_layer(float alpha, const Affine& transform, const Shape& clip);
    // Closes the innermost open layer. Popping with none open is a programmer error.
    void pop_layer();

    // Fills the rectangle (0, 0, width, height) with the image under `transform`.
    void draw_image(const Image& image, const Affine& transform);
    void draw_glyphs(const GlyphRun& run);
    // A rounded rectangle blurred by a Gaussian of standard deviation `std_dev`.
    void draw_blurred_rounded_rect(const Affine& transform, Rect rect, Color color, double radius,
                                   double std_dev);

    // Appends everything `other` recorded, under `transform` when one is given.
    // Layers left open in `other` stay open.
    void append(const Scene& other, const std::optional<Affine>& transform = std::nullopt);

    const Encoding& encoding() const { return enc_; }
    bool empty() const { return enc_.draw_tags.empty(); }

  private:
    void encode_transform(const Transform& t);
    void encode_style(const Style& s);
    void encode_shape(const Shape& shape);
    void encode_brush(const Brush& brush, const std::optional<Affine>& brush_transform, bool glyphs,
                      float alpha);
    void encode_dashes(const Stroke& s);
    void isolate_open_layers();

    Encoding enc_;
    std::optional<Transform> last_transform_;
    std::optional<Style> last_style_;
    BezPath scratch_;
    // Draw-data index of the layer-kind word of every open layer, innermost last.
    std::vector<std::uint32_t> open_layers_;
};

}  // namespace vossmer::raster
