#pragma once
// The framework's line icons: 117 drawings on a 24 × 24 grid (origin at the top
// left, y downwards), each one path that is only ever stroked, in one colour,
// with round joins and caps. Nothing here keeps state; every call builds what it
// returns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <vossmer-raster/geometry.hpp>

namespace vossmer::icons {

// The icons, numbered 0 to 116. The numbers are fixed: the toasts pick theirs by
// number (8 success, 17 info, 18 warning, 19 error).
enum class Icon : std::uint8_t {
    file,
    folder,
    folder_open,
    save,
    open,
    plus,
    minus,
    x,
    check,
    edit,
    trash,
    chevron_up,
    chevron_down,
    chevron_left,
    chevron_right,
    home,
    search,
    info,
    warning,
    error,
    bell,
    settings,
    more,
    play,
    pause,
    stop,
    skip_back,
    skip_forward,
    rewind,
    fast_forward,
    volume,
    volume_mute,
    repeat,
    shuffle,
    record,
    equalizer,
    camera,
    gauge,
    image,
    music,
    film,
    archive,
    code,
    file_text,
    link,
    font,
    grid,
    rows,
    table,
    columns,
    globe,
    mountain,
    leaf,
    user,
    droplet,
    clock,
    power,
    mail,
    keyboard,
    palette,
    lock,
    key,
    monitor,
    sparkle,
    mic,
    mouse,
    cloud,
    moon,
    refresh,
    puzzle,
    copy,
    move,
    eyedropper,
    marquee,
    bucket,
    brush,
    eraser,
    gradient,
    wand,
    lasso,
    polygon,
    type,
    stamp,
    bandage,
    pen,
    layers,
    select_all,
    expand,
    contract,
    scissors,
    paste,
    duplicate,
    crop,
    trim,
    mask,
    invert,
    mirror,
    mirror_v,
    square,
    circle,
    rounded_square,
    star,
    hexagon,
    line,
    flatten,
    rotate_cw,
    rotate_ccw,
    shadow,
    brightness,
    contrast,
    color_wheel,
    blur,
    levels,
    curve,
    segment,
    heart,
    upscale,
};

inline constexpr std::size_t icon_count = 117;

// The icon's snake_case name ("file", "folder_open", …), static text.
std::string_view name(Icon icon);

// A new path holding the icon's drawing in grid units. Every point and control
// point lies within [1.8, 23] on both axes, so a stroke up to 2 units wide stays
// inside the grid square.
raster::BezPath path(Icon icon);

// The icon for a text made of one glyph: white space is trimmed at both ends,
// then trailing U+FE0F (emoji presentation) removed, and exactly one code point
// must remain that the glyph table maps. None otherwise, and for text that is
// not well-formed UTF-8.
std::optional<Icon> from_glyph(std::string_view text);

// One row of the glyph table.
struct GlyphEntry {
    char32_t code_point;
    Icon icon;
};

// The code points from_glyph knows, grouped by icon in icon order.
std::span<const GlyphEntry> glyph_table();

// A circle of `segments` straight lines: a move to (cx + r, cy), then lines
// clockwise on the screen through segments + 1 points in all, the last back on
// the first up to rounding, and no close element. The drawings append the same
// elements for each of their circles.
raster::BezPath path_circle(double cx, double cy, double r, unsigned segments);

}  // namespace vossmer::icons
