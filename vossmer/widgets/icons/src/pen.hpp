#pragma once
// The pen the drawings are written with: one call per element of the drawing,
// in the order the elements are drawn, so a painter reads as its path data.

#include <utility>

#include <vossmer-raster/geometry.hpp>

namespace vossmer::icons {

// Appends the elements of path_circle (cx, cy, r, n) to `out`.
void append_circle(raster::BezPath& out, double cx, double cy, double r, unsigned n);

class Pen {
  public:
    Pen() = default;
    // Goes on drawing after the elements of `start`.
    explicit Pen(raster::BezPath start) : path_(std::move(start)) {}

    Pen& move(double x, double y) {
        path_.move_to({x, y});
        return *this;
    }
    Pen& line(double x, double y) {
        path_.line_to({x, y});
        return *this;
    }
    Pen& quad(double x1, double y1, double x, double y) {
        path_.quad_to({x1, y1}, {x, y});
        return *this;
    }
    Pen& cubic(double x1, double y1, double x2, double y2, double x, double y) {
        path_.curve_to({x1, y1}, {x2, y2}, {x, y});
        return *this;
    }
    Pen& close() {
        path_.close_path();
        return *this;
    }
    // A circle of n segments as a subpath of its own.
    Pen& circle(double cx, double cy, double r, unsigned n) {
        append_circle(path_, cx, cy, r, n);
        return *this;
    }

    // The drawing; the pen is left empty.
    raster::BezPath path() { return std::move(path_); }

  private:
    raster::BezPath path_;
};

}  // namespace vossmer::icons
