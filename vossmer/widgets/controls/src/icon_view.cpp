/*
 * Makes a compositor painter that draws an icon in whatever rect it is handed, converting the
 * colour to raster form once when the painter is created. Also builds an absolutely positioned
 * style that fills the parent, so the icon covers its box.
 */
#include "vossmer-controls/icon_view.hpp"

#include <vossmer-icons/paint.hpp>
#include <vossmer-to-raster/to_raster.hpp>

namespace vossmer::controls {

compositor::Painter icon_painter(icons::Icon icon, theme::Rgba color, float stroke_width) {
    return compositor::make_handler<compositor::PainterFn>(
        [icon, color = to_raster(color), stroke_width](raster::Scene& scene, text::Typesetter&,
                                                       const compositor::Rect& rect) {
            icons::paint_icon(scene, rect.x, rect.y, rect.w, rect.h, icon, color, stroke_width);
        });
}

layout::Style icon_view_style() {
    layout::Style style;
    style.position = layout::Position::absolute;
    style.size = {layout::Dimension::percent(1.0f), layout::Dimension::percent(1.0f)};
    return style;
}

}  // namespace vossmer::controls
