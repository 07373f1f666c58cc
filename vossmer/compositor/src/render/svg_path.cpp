/*
 * Parses SVG path data into a raster::BezPath, reporting the byte offset of the first error.
 * Reader tokenizes numbers, arc flags and command letters, eating white space and separators.
 * parse_svg_path runs one loop step per command or implicit repeat, tracking the current point,
 * the subpath start and the last cubic and quadratic control points for the smooth commands.
 * Relative commands are resolved against the current point. Arcs are turned into cubics by arc_to
 * before being appended.
 */
#include "vossmer-compositor/render/svg_path.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace vossmer::compositor {

// bad_number breaks out of the switch into the shared final message.
std::string PathDataError::display() const {
    switch (kind) {
        case Kind::missing_move_to:
            return "los datos del trayecto no empiezan con un movimiento (byte " + std::to_string(offset) +
                   ")";
        case Kind::unknown_command:
            return "orden de trayecto desconocida en el byte " + std::to_string(offset);
        case Kind::bad_number:
            break;
    }
    return "se esperaba un número en el byte " + std::to_string(offset);
}

namespace {

using raster::Point;

constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Reads numbers, flags and command letters, skipping white space and at most
// one comma between arguments.
class Reader {
  public:
    // Keeps a view of the input, so the text must outlive the reader; i_ is the byte offset that
    // every error reports.
    explicit Reader(std::string_view s) : s_(s) {}

    std::size_t offset() const { return i_; }
    // White space is skipped first, so trailing blanks count as the end.
    bool at_end() {
        skip_space();
        return i_ >= s_.size();
    }
    void skip_space() {
        while (i_ < s_.size() && is_space(s_[i_]))
            ++i_;
    }
    // Only one comma is taken: "1,,2" leaves the second comma, which the next number() rejects.
    void skip_comma_space() {
        skip_space();
        if (i_ < s_.size() && s_[i_] == ',') {
            ++i_;
            skip_space();
        }
    }
    // Whether a number can start here (after white space): an implicit repeat.
    bool number_ahead() {
        skip_space();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }
    // This reads without a bounds check. Callers reach it only after at_end and number_ahead have
    // found a non-number character.
    char command() { return s_[i_++]; }

    // An SVG number: sign, digits with an optional fraction, optional exponent.
    std::expected<double, PathDataError> number() {
        skip_space();
        const std::size_t start = i_;
        std::size_t j = i_;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        // digits counts integer and fraction digits together, so "5." and ".5" are numbers but "."
        // or "-" alone fail at their start offset.
        std::size_t digits = 0;
        while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9')
            ++j, ++digits;
        if (j < s_.size() && s_[j] == '.') {
            ++j;
            while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9')
                ++j, ++digits;
        }
        if (digits == 0) return fail();
        // The exponent is taken only with digits: "1e" reads 1 and leaves 'e', which the parser
        // then rejects as an unknown command.
        if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            const std::size_t exp_start = k;
            while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9')
                ++k;
            if (k > exp_start) j = k;  // "e" without digits belongs to no number
        }
        // from_chars takes no leading '+'.
        const std::size_t from = s_[start] == '+' ? start + 1 : start;
        double value = 0.0;
        // from_chars parses exactly [from, j); a result out of range, such as "1e999", fails.
        const auto [ptr, ec] = std::from_chars(s_.data() + from, s_.data() + j, value);
        if (ptr != s_.data() + j && ec != std::errc::result_out_of_range) return fail();
        if (ec == std::errc::result_out_of_range) return fail();
        i_ = j;
        // Eating the separator here lets the next number, flag or command start cleanly.
        skip_comma_space();
        return value;
    }
    // An arc flag: the single character 0 or 1 (it may touch the next number).
    std::expected<bool, PathDataError> flag() {
        skip_space();
        // Flags are one character each, so "a5 5 0 1010 10" reads large 1, sweep 0, then 10 and
        // 10.
        if (i_ >= s_.size() || (s_[i_] != '0' && s_[i_] != '1')) return std::unexpected(error());
        const bool value = s_[i_++] == '1';
        skip_comma_space();
        return value;
    }
    PathDataError error() const { return {PathDataError::Kind::bad_number, i_}; }

  private:
    std::unexpected<PathDataError> fail() const { return std::unexpected(error()); }

    std::string_view s_;
    std::size_t i_ = 0;
};

// Appends the arc from `from` to `to` (SVG endpoint parameters) as cubics of
// at most a quarter turn each.
void arc_to(raster::BezPath& path, Point from, double rx, double ry, double x_rotation_deg, bool large_arc,
            bool sweep, Point to) {
    // Coincident endpoints add nothing, and a zero radius degrades to a straight line.
    if (from == to) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0.0 || ry == 0.0) {
        path.line_to(to);
        return;
    }
    const double phi = x_rotation_deg * std::numbers::pi / 180.0;
    const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    // Step 1: the start point in the ellipse's own axes, about the chord's middle.
    const double dx = (from.x - to.x) / 2.0, dy = (from.y - to.y) / 2.0;
    // This rotates the half-chord by -phi into the ellipse's axes.
    const double x1p = cos_phi * dx + sin_phi * dy;
    const double y1p = -sin_phi * dx + cos_phi * dy;
    // Radii too small to reach are scaled up just enough.
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Example: from (0,0) to (10,0) with rx = ry = 2 and no rotation gives x1p = -5, y1p = 0 and
    // lambda = 6.25. Both radii then grow by 2.5 to 5, exactly half the chord.
    if (lambda > 1.0) {
        const double k = std::sqrt(lambda);
        rx *= k;
        ry *= k;
    }
    // Step 2: the centre in the ellipse's axes.
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // The clamp keeps the root real when num is zero or just below after scaling; in the example
    // num is 0, so the centre is the chord's midpoint (5,0).
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(num / den, 0.0));
    // The sign picks which of the two candidate centres gives the requested large-arc and sweep
    // combination.
    if (large_arc == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    // Step 3: the centre, start angle and sweep.
    const double cx = cos_phi * cxp - sin_phi * cyp + (from.x + to.x) / 2.0;
    const double cy = sin_phi * cxp + cos_phi * cyp + (from.y + to.y) / 2.0;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    // theta1 is the start angle from the x axis; delta is the signed angle from the start vector
    // to the end vector, both on the ellipse mapped to a unit circle.
    const double theta1 = angle(1.0, 0.0, ux, uy);
    double delta = angle(ux, uy, vx, vy);
    // delta's sign is made to match the sweep: 0 needs a negative turn and 1 a positive one,
    // adding or subtracting a full turn as needed.
    if (!sweep && delta > 0.0) delta -= 2.0 * std::numbers::pi;
    if (sweep && delta < 0.0) delta += 2.0 * std::numbers::pi;

    // Example: |delta| = pi gives 2 segments; the 1e-9 keeps an exact quarter turn from rounding
    // up to 2.
    const int segments =
        std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2.0) - 1e-9)));
    const double step = delta / segments;
    // Control points lie k times the tangent away from each segment end; for step = pi/2, k ≈
    // 0.5523.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    const auto on_ellipse = [&](double t) {
        return Point{cx + rx * std::cos(t) * cos_phi - ry * std::sin(t) * sin_phi,
                     cy + rx * std::cos(t) * sin_phi + ry * std::sin(t) * cos_phi};
    };
    const auto derivative = [&](double t) {
        return Point{-rx * std::sin(t) * cos_phi - ry * std::cos(t) * sin_phi,
                     -rx * std::sin(t) * sin_phi + ry * std::cos(t) * cos_phi};
    };
    double t = theta1;
    Point p = from;
    for (int s = 0; s < segments; ++s) {
        const double t2 = t + step;
        const Point d1 = derivative(t), d2 = derivative(t2);
        // The last segment ends exactly on `to`, so rounding in the trigonometry leaves no gap
        // before the next command.
        const Point end = s + 1 == segments ? to : on_ellipse(t2);
        path.curve_to({p.x + k * d1.x, p.y + k * d1.y}, {end.x - k * d2.x, end.y - k * d2.y}, end);
        p = end;
        t = t2;
    }
}

// Mirrors a control point through `about`, for the smooth S and T commands.
constexpr Point reflect(Point control, Point about) {
    return {2.0 * about.x - control.x, 2.0 * about.y - control.y};
}

}  // namespace

std::expected<raster::BezPath, PathDataError> parse_svg_path(std::string_view data) {
    raster::BezPath path;
    Reader in(data);
    // Empty or blank input yields an empty path, not an error.
    if (in.at_end()) return path;
    Point current{}, subpath_start{};
    // The last control point of a cubic or quadratic, for S and T.
    Point last_cubic{}, last_quad{};
    // previous holds the upper-case letter of the last executed command; S and T reflect a control
    // point only when it was the matching curve kind.
    char previous = 0;
    char command = 0;
    bool first = true;
    while (!in.at_end()) {
        const std::size_t at = in.offset();
        // When a number follows instead of a letter, the command in force repeats, so "L 1 2 3 4"
        // draws two lines.
        if (!in.number_ahead()) {
            command = in.command();
        } else if (command == 0 || command == 'z' || command == 'Z') {
            // A number with no command in force to repeat.
            return std::unexpected(PathDataError{
                first ? PathDataError::Kind::missing_move_to : PathDataError::Kind::bad_number, at});
        }
        // Clearing bit 5 upper-cases ASCII letters. Any other character reaches the default case,
        // or gives missing_move_to if it comes first.
        const char upper = static_cast<char>(command & ~0x20);
        if (first && upper != 'M')
            return std::unexpected(PathDataError{PathDataError::Kind::missing_move_to, at});
        first = false;
        // pt offsets from current as it stands before this command, so all three points of one
        // relative C share the same origin.
        const bool rel = command >= 'a' && command <= 'z';
        const auto pt = [&](double x, double y) {
            return rel ? Point{current.x + x, current.y + y} : Point{x, y};
        };
        // This is taken before the M case rewrites command, so previous still records M.
        char done = upper;
        switch (upper) {
            case 'M': {
                auto x = in.number();
                if (!x) return std::unexpected(x.error());
                auto y = in.number();
                if (!y) return std::unexpected(y.error());
                current = pt(*x, *y);
                subpath_start = current;
                path.move_to(current);
                // Further pairs are line-tos of the same kind.
                command = rel ? 'l' : 'L';
                break;
            }
            case 'Z':
                path.close_path();
                // Closing moves current back to the subpath start, which a relative command after
                // Z then uses as its origin.
                current = subpath_start;
                break;
            case 'L': {
                auto x = in.number();
                if (!x) return std::unexpected(x.error());
                auto y = in.number();
                if (!y) return std::unexpected(y.error());
                current = pt(*x, *y);
                path.line_to(current);
                break;
            }
            case 'H': {
                auto x = in.number();
                if (!x) return std::unexpected(x.error());
                current = {rel ? current.x + *x : *x, current.y};
                path.line_to(current);
                break;
            }
            case 'V': {
                auto y = in.number();
                if (!y) return std::unexpected(y.error());
                current = {current.x, rel ? current.y + *y : *y};
                path.line_to(current);
                break;
            }
            case 'C':
            case 'S': {
                double v[6];
                const int count = upper == 'C' ? 6 : 4;
                for (int i = 0; i < count; ++i) {
                    auto n = in.number();
                    if (!n) return std::unexpected(n.error());
                    v[i] = *n;
                }
                Point c1, c2, end;
                if (upper == 'C') {
                    c1 = pt(v[0], v[1]);
                    c2 = pt(v[2], v[3]);
                    end = pt(v[4], v[5]);
                } else {
                    // Without a preceding C or S, the first control point is the current point.
                    c1 = (previous == 'C' || previous == 'S') ? reflect(last_cubic, current) : current;
                    c2 = pt(v[0], v[1]);
                    end = pt(v[2], v[3]);
                }
                path.curve_to(c1, c2, end);
                // c2 is stored in absolute form so that a following S reflects it about the new
                // current point.
                last_cubic = c2;
                current = end;
                break;
            }
            case 'Q':
            case 'T': {
                Point control, end;
                if (upper == 'Q') {
                    double v[4];
                    for (double& value : v) {
                        auto n = in.number();
                        if (!n) return std::unexpected(n.error());
                        value = *n;
                    }
                    control = pt(v[0], v[1]);
                    end = pt(v[2], v[3]);
                } else {
                    auto x = in.number();
                    if (!x) return std::unexpected(x.error());
                    auto y = in.number();
                    if (!y) return std::unexpected(y.error());
                    // As with S, a T not preceded by Q or T uses the current point as its control
                    // point.
                    control = (previous == 'Q' || previous == 'T') ? reflect(last_quad, current) : current;
                    end = pt(*x, *y);
                }
                path.quad_to(control, end);
                last_quad = control;
                current = end;
                break;
            }
            case 'A': {
                double v[3];
                for (double& value : v) {
                    auto n = in.number();
                    if (!n) return std::unexpected(n.error());
                    value = *n;
                }
                auto large = in.flag();
                if (!large) return std::unexpected(large.error());
                auto sweep = in.flag();
                if (!sweep) return std::unexpected(sweep.error());
                auto x = in.number();
                if (!x) return std::unexpected(x.error());
                auto y = in.number();
                if (!y) return std::unexpected(y.error());
                const Point end = pt(*x, *y);
                // arc_to gets the start point before current moves to the end.
                arc_to(path, current, v[0], v[1], v[2], *large, *sweep, end);
                current = end;
                break;
            }
            default:
                return std::unexpected(PathDataError{PathDataError::Kind::unknown_command, at});
        }
        previous = done;
    }
    return path;
}

}  // namespace vossmer::compositor
