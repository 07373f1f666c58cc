#pragma once
// Small helpers shared by the Cairo replay and its caches.

#include <cairo.h>

#include "pixel_ops.hpp"
#include "vossmer-raster/geometry.hpp"

namespace vossmer::raster::detail {

inline PixelRect pixels_of(cairo_surface_t* s) {
    return {cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s),
            cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
}

// Adds a rounded rectangle (radius limited to half the shorter side) to the
// current path of `cr`.
inline void add_rounded_rect(cairo_t* cr, Rect rect, double radius) {
    BezPath path;
    append_shape(RoundedRect::uniform(rect, radius), path);
    for (const PathEl& el : path.elements()) {
        switch (el.kind) {
            case PathEl::Kind::move_to:
                cairo_move_to(cr, el.p[0].x, el.p[0].y);
                break;
            case PathEl::Kind::line_to:
                cairo_line_to(cr, el.p[0].x, el.p[0].y);
                break;
            case PathEl::Kind::cubic_to:
                cairo_curve_to(cr, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
                break;
            case PathEl::Kind::close:
                cairo_close_path(cr);
                break;
            case PathEl::Kind::quad_to:
                break;  // rounded rectangles have none
        }
    }
}

}  // namespace vossmer::raster::detail
