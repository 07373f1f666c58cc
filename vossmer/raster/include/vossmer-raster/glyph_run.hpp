#pragma once
// The record a text layout hands to the scene to draw one run of positioned
// glyphs: the font as shared bytes and a face index, the size, the glyphs and
// the brush. Outlines come from the font bytes when the scene is rendered.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "vossmer-raster/geometry.hpp"
#include "vossmer-raster/paint.hpp"

namespace vossmer::raster {

// A font face: the bytes of a font file, kept alive by `owner` (null for bytes
// that live as long as the program), the id that names that file in the process
// (see suite::next_unique_id) and the index of the face inside it (0 for a plain font file,
// n for a collection).
struct Font {
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bytes;
    std::uint64_t id = 0;
    std::uint32_t index = 0;

    // A font over a blob's bytes, named by the blob's id.
    static Font from_blob(std::shared_ptr<const Blob> blob, std::uint32_t index = 0);
};

// One glyph: its id in the font and its origin (on the baseline), in the run's
// coordinates before the run transform.
struct Glyph {
    std::uint32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Glyph&, const Glyph&) = default;
};

// One glyph run to draw. The spans are copied into the scene.
struct GlyphRun {
    Font font;
    float font_size = 16.0f;  // pixels per em
    Affine transform;
    std::optional<Affine> glyph_transform;  // per glyph, e.g. a synthetic skew
    bool hint = false;
    std::variant<FillRule, Stroke> style = FillRule::non_zero;
    Brush brush = Color{0.0f, 0.0f, 0.0f, 1.0f};
    float brush_alpha = 1.0f;
    std::span<const Glyph> glyphs;
    std::span<const std::int16_t> normalized_coords;  // variable-font coordinates, 2.14 fixed point
};

}  // namespace vossmer::raster
