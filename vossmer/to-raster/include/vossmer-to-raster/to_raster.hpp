#pragma once
// The one place where the value types of the layers below the view tree become
// the vector scene's: layout boxes and points, theme colours, text brushes and
// fonts. Each pair differs for a reason (the layout works in f32 and knows no
// rectangle, the theme and the text library must not link the rasteriser, the
// text brush is opaque by default), so each converts here and nowhere else.
// The one conversion back, a scene colour to the text brush that draws it,
// lives here too.

#include <vossmer-layout/geometry.hpp>
#include <vossmer-layout/tree.hpp>
#include <vossmer-raster/geometry.hpp>
#include <vossmer-raster/glyph_run.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-text/font.hpp>
#include <vossmer-text/style.hpp>
#include <vossmer-theme/theme.hpp>

namespace vossmer {

// A layout point, widened to the scene's doubles (exactly).
constexpr raster::Point to_raster(layout::Point<float> p) {
    return {p.x, p.y};
}

// A node's border box as a corner-to-corner rectangle, in the coordinates its
// location is given in (its parent's border box).
constexpr raster::Rect to_raster(const layout::Layout& box) {
    return raster::Rect::from_xywh(box.location.x, box.location.y, box.size.width, box.size.height);
}

// A theme colour as a scene colour, channel for channel: the theme's 8-bit
// rule (a multiply by theme::channel_scale) is kept bit for bit, not redone as
// raster::Color::rgba8's divide by 255.
constexpr raster::Color to_raster(theme::Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

// A text run's colour as the solid scene brush it is drawn with.
inline raster::Brush to_raster(text::RunBrush c) {
    return raster::Color{c.r, c.g, c.b, c.a};
}

// A scene colour as the text run brush that draws it, channel for channel:
// the way back from the view tree's colours to the text library's.
constexpr text::RunBrush to_run_brush(raster::Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The scene's view of a layout's font: the same bytes, owner, id and face.
inline raster::Font to_raster(const text::FontData& font) {
    return raster::Font{font.owner(), font.bytes(), font.id(), font.index()};
}

}  // namespace vossmer
