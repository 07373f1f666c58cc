#pragma once
// The 2D geometry the vector scene is drawn with: points, affine transforms,
// rectangles, rounded rectangles, circles, ellipses and Bézier paths. Curves stay
// curves here; the rasteriser flattens them with its own tolerance.

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace vossmer::raster {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Six coefficients mapping (x, y) to (a·x + c·y + e, b·x + d·y + f).
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    static constexpr Affine identity() { return {}; }
    static constexpr Affine translate(double x, double y) { return {1.0, 0.0, 0.0, 1.0, x, y}; }
    static constexpr Affine scale(double sx, double sy) { return {sx, 0.0, 0.0, sy, 0.0, 0.0}; }
    static Affine rotate(double radians);

    // `*this` applied after `rhs`: (A * B)(p) = A(B(p)).
    constexpr Affine operator*(const Affine& r) const {
        return {a * r.a + c * r.b, b * r.a + d * r.b,     a * r.c + c * r.d,
                b * r.c + d * r.d, a * r.e + c * r.f + e, b * r.e + d * r.f + f};
    }
    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    constexpr double determinant() const { return a * d - b * c; }
    // The inverse; a singular transform gives all zeros.
    Affine inverse() const;

    friend bool operator==(const Affine&, const Affine&) = default;
};

// Corner-to-corner rectangle; x0 <= x1 and y0 <= y1 are not enforced.
struct Rect {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;

    static constexpr Rect from_xywh(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
    constexpr double width() const { return x1 - x0; }
    constexpr double height() const { return y1 - y0; }
    constexpr Rect inflate(double dx, double dy) const { return {x0 - dx, y0 - dy, x1 + dx, y1 + dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A rectangle with one radius per corner, in the order top-left, top-right,
// bottom-right, bottom-left.
struct RoundedRect {
    Rect rect;
    std::array<double, 4> radii{};

    static RoundedRect uniform(Rect r, double radius) { return {r, {radius, radius, radius, radius}}; }
    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
};

struct Circle {
    Point centre;
    double radius = 0.0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

struct Ellipse {
    Point centre;
    double radius_x = 0.0;
    double radius_y = 0.0;
    double rotation = 0.0;  // radians
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// One element of a path. `close` ends a subpath; its points are unused.
struct PathEl {
    enum class Kind : std::uint8_t { move_to, line_to, quad_to, cubic_to, close };
    Kind kind = Kind::move_to;
    std::array<Point, 3> p{};  // move/line: p[0]; quad: p[0] control, p[1] end; cubic: p[0], p[1], p[2]
    friend bool operator==(const PathEl&, const PathEl&) = default;
};

// A growable list of path elements.
class BezPath {
  public:
    void move_to(Point p) { els_.push_back({PathEl::Kind::move_to, {p, {}, {}}}); }
    void line_to(Point p) { els_.push_back({PathEl::Kind::line_to, {p, {}, {}}}); }
    void quad_to(Point c, Point p) { els_.push_back({PathEl::Kind::quad_to, {c, p, {}}}); }
    void curve_to(Point c1, Point c2, Point p) { els_.push_back({PathEl::Kind::cubic_to, {c1, c2, p}}); }
    void close_path() { els_.push_back({PathEl::Kind::close, {}}); }
    void clear() { els_.clear(); }

    const std::vector<PathEl>& elements() const { return els_; }
    bool empty() const { return els_.empty(); }
    // The same path with every point mapped by `t`.
    BezPath transformed(const Affine& t) const;

    friend bool operator==(const BezPath&, const BezPath&) = default;

  private:
    std::vector<PathEl> els_;
};

// Any shape the scene can fill, stroke or clip with.
using Shape = std::variant<Rect, RoundedRect, Circle, Ellipse, BezPath>;

// Appends the outline of `shape` to `out` (arcs as cubic Béziers). Rounded
// rectangle radii are limited to half the shorter side; negative radii count as 0.
void append_shape(const Shape& shape, BezPath& out);
BezPath to_path(const Shape& shape);

}  // namespace vossmer::raster
