/*
 * Turns shapes into Bézier paths and provides the affine helpers they need. Rectangles become four
 * lines, and rounded rectangles become lines plus one cubic per rounded corner. Circles and
 * ellipses become the unit circle's four cubic arcs, mapped through a scale, rotation and
 * translation. Bézier paths are copied element by element. append_shape adds to an existing path,
 * while to_path starts a fresh one.
 */
#include "vossmer-raster/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace vossmer::raster {

namespace {

// Control-point distance of a quarter circle of radius 1 drawn as one cubic.
constexpr double kappa = 0.5522847498307936;

// The edges are put in order first, so a rectangle given with swapped edges still yields the same
// outline, starting just after the top-left corner. Radii, in the order top-left, top-right,
// bottom-right, bottom-left, are clamped to 0 through half the shorter side, so in a 10 by 4
// rectangle a radius of 5 becomes 2.
void append_rounded_rect(const RoundedRect& rr, BezPath& out) {
    const double x0 = std::min(rr.rect.x0, rr.rect.x1), x1 = std::max(rr.rect.x0, rr.rect.x1);
    const double y0 = std::min(rr.rect.y0, rr.rect.y1), y1 = std::max(rr.rect.y0, rr.rect.y1);
    const double limit = std::min(x1 - x0, y1 - y0) / 2.0;
    std::array<double, 4> r{};
    for (std::size_t i = 0; i < 4; ++i)
        r[i] = std::clamp(rr.radii[i], 0.0, std::max(limit, 0.0));
    const auto [tl, tr, br, bl] = r;
    out.move_to({x0 + tl, y0});
    out.line_to({x1 - tr, y0});
    // A zero radius skips the curve, because the line before it already ends on the corner.
    if (tr > 0) out.curve_to({x1 - tr + tr * kappa, y0}, {x1, y0 + tr - tr * kappa}, {x1, y0 + tr});
    out.line_to({x1, y1 - br});
    if (br > 0) out.curve_to({x1, y1 - br + br * kappa}, {x1 - br + br * kappa, y1}, {x1 - br, y1});
    out.line_to({x0 + bl, y1});
    if (bl > 0) out.curve_to({x0 + bl - bl * kappa, y1}, {x0, y1 - bl + bl * kappa}, {x0, y1 - bl});
    out.line_to({x0, y0 + tl});
    if (tl > 0) out.curve_to({x0, y0 + tl - tl * kappa}, {x0 + tl - tl * kappa, y0}, {x0 + tl, y0});
    out.close_path();
}

// The unit circle under `t`: four cubic quarter arcs, clockwise on screen.
void append_unit_circle(const Affine& t, BezPath& out) {
    const auto p = [&](double x, double y) { return t.apply({x, y}); };
    out.move_to(p(1, 0));
    out.curve_to(p(1, kappa), p(kappa, 1), p(0, 1));
    out.curve_to(p(-kappa, 1), p(-1, kappa), p(-1, 0));
    out.curve_to(p(-1, -kappa), p(-kappa, -1), p(0, -1));
    out.curve_to(p(kappa, -1), p(1, -kappa), p(1, 0));
    out.close_path();
}

}  // namespace

Affine Affine::rotate(double radians) {
    const double s = std::sin(radians), c = std::cos(radians);
    // Stored as a, b, c, d, e, f, with (a, b) the image of the x axis; a positive angle turns the
    // x axis towards the y axis.
    return {c, s, -s, c, 0.0, 0.0};
}

Affine Affine::inverse() const {
    const double det = determinant();
    // A singular or non-finite matrix has no inverse, so the all-zero matrix is returned instead;
    // it maps every point to the origin.
    if (det == 0.0 || !std::isfinite(det)) return {0, 0, 0, 0, 0, 0};
    const double inv = 1.0 / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
}

// The whole point array of each element is mapped, whatever the element's kind.
BezPath BezPath::transformed(const Affine& t) const {
    BezPath out;
    out.els_.reserve(els_.size());
    for (PathEl el : els_) {
        for (Point& p : el.p)
            p = t.apply(p);
        out.els_.push_back(el);
    }
    return out;
}

void append_shape(const Shape& shape, BezPath& out) {
    struct Visitor {
        BezPath& out;
        void operator()(const Rect& r) const {
            out.move_to({r.x0, r.y0});
            out.line_to({r.x1, r.y0});
            out.line_to({r.x1, r.y1});
            out.line_to({r.x0, r.y1});
            out.close_path();
        }
        void operator()(const RoundedRect& rr) const { append_rounded_rect(rr, out); }
        void operator()(const Circle& c) const {
            const double r = std::abs(c.radius);
            // The centre becomes the translation, and the absolute radius scales both axes
            // equally.
            append_unit_circle(Affine{r, 0, 0, r, c.centre.x, c.centre.y}, out);
        }
        void operator()(const Ellipse& e) const {
            // The product applies the scale first, then the rotation, then the translation: the
            // radii lie along the ellipse's own axes, the ellipse is turned by its rotation, and
            // it is then placed at the centre.
            append_unit_circle(Affine::translate(e.centre.x, e.centre.y) * Affine::rotate(e.rotation) *
                                   Affine::scale(std::abs(e.radius_x), std::abs(e.radius_y)),
                               out);
        }
        void operator()(const BezPath& p) const {
            for (const PathEl& el : p.elements()) {
                switch (el.kind) {
                    case PathEl::Kind::move_to:
                        out.move_to(el.p[0]);
                        break;
                    case PathEl::Kind::line_to:
                        out.line_to(el.p[0]);
                        break;
                    case PathEl::Kind::quad_to:
                        out.quad_to(el.p[0], el.p[1]);
                        break;
                    case PathEl::Kind::cubic_to:
                        out.curve_to(el.p[0], el.p[1], el.p[2]);
                        break;
                    case PathEl::Kind::close:
                        out.close_path();
                        break;
                }
            }
        }
    };
    std::visit(Visitor{out}, shape);
}

BezPath to_path(const Shape& shape) {
    BezPath out;
    append_shape(shape, out);
    return out;
}

}  // namespace vossmer::raster
