// The drawings: what holds for all 117, and the ones whose exact form is known
// (counts, shared beginnings, mirror images, computed points).

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "vossmer-icons/icon.hpp"

namespace vossmer::icons {
namespace {

using raster::BezPath;
using raster::PathEl;
using raster::Point;
using Kind = PathEl::Kind;

// How many of an element's points are meaningful: the compare and print helpers read only these
// and ignore the unused slots.
int point_count(Kind kind) {
    switch (kind) {
        case Kind::move_to:
        case Kind::line_to:
            return 1;
        case Kind::quad_to:
            return 2;
        case Kind::cubic_to:
            return 3;
        case Kind::close:
            return 0;
    }
    // Reached only when kind holds a value outside the listed enumerators.
    return 0;
}

// The default tolerance absorbs rounding in points computed with sine and cosine.
bool near(Point a, Point b, double tolerance = 1e-9) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

bool near(const PathEl& a, const PathEl& b) {
    if (a.kind != b.kind) return false;
    for (int i = 0; i < point_count(a.kind); ++i)
        if (!near(a.p[i], b.p[i])) return false;
    return true;
}

// Exact element order and count are required; MirrorPairs uses subpaths() when only the order of
// subpaths may differ.
bool near(const std::vector<PathEl>& a, const std::vector<PathEl>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!near(a[i], b[i])) return false;
    return true;
}

std::vector<Icon> all_icons() {
    std::vector<Icon> out;
    for (std::size_t i = 0; i < icon_count; ++i)
        out.push_back(static_cast<Icon>(i));
    return out;
}

// The subpaths of a path, each from its move up to the next move.
std::vector<std::vector<PathEl>> subpaths(const BezPath& path) {
    std::vector<std::vector<PathEl>> out;
    for (const PathEl& el : path.elements()) {
        // An element that comes before any move still opens a subpath, so it is never dropped.
        if (el.kind == Kind::move_to || out.empty()) out.emplace_back();
        out.back().push_back(el);
    }
    return out;
}

// Rebuilds the path with f applied to every point, control points included, keeping each element's
// kind; the mirror tests use it.
BezPath mapped(const BezPath& path, const std::function<Point(Point)>& f) {
    BezPath out;
    for (const PathEl& el : path.elements()) {
        switch (el.kind) {
            case Kind::move_to:
                out.move_to(f(el.p[0]));
                break;
            case Kind::line_to:
                out.line_to(f(el.p[0]));
                break;
            case Kind::quad_to:
                out.quad_to(f(el.p[0]), f(el.p[1]));
                break;
            case Kind::cubic_to:
                out.curve_to(f(el.p[0]), f(el.p[1]), f(el.p[2]));
                break;
            case Kind::close:
                out.close_path();
                break;
        }
    }
    return out;
}

std::string describe(const BezPath& path) {
    std::string out;
    for (const PathEl& el : path.elements()) {
        // Indexes the string by the kind's number, so it relies on move_to, line_to, quad_to,
        // cubic_to and close being 0 to 4 in that order.
        out += "MLQCZ"[static_cast<int>(el.kind)];
        for (int i = 0; i < point_count(el.kind); ++i)
            out += " " + std::to_string(el.p[i].x) + "," + std::to_string(el.p[i].y);
        out += "; ";
    }
    return out;
}

TEST(DrawingsTest, EverySubpathStartsWithAMoveAndStaysInsideTheGrid) {
    for (Icon icon : all_icons()) {
        SCOPED_TRACE(name(icon));
        const BezPath p = path(icon);
        ASSERT_FALSE(p.empty());
        bool subpath_open = false;
        for (const PathEl& el : p.elements()) {
            if (!subpath_open) {
                EXPECT_EQ(el.kind, Kind::move_to) << describe(p);
            }
            // After a close, the next element must open a new subpath with a move.
            subpath_open = el.kind != Kind::close;
            for (int i = 0; i < point_count(el.kind); ++i) {
                // Every point, control points included, must lie within 1.8 to 23 of the 24-unit
                // grid; the bandage's control points reach exactly 1.8.
                EXPECT_GE(el.p[i].x, 1.8) << describe(p);
                EXPECT_LE(el.p[i].x, 23.0) << describe(p);
                EXPECT_GE(el.p[i].y, 1.8) << describe(p);
                EXPECT_LE(el.p[i].y, 23.0) << describe(p);
            }
        }
        // Only the sound waves are quadratic curves.
        const auto quads = std::ranges::count(p.elements(), Kind::quad_to, &PathEl::kind);
        // Counts elements whose kind is quad_to, using PathEl::kind as the projection.
        EXPECT_EQ(quads, icon == Icon::volume ? 2 : 0);
    }
}

TEST(DrawingsTest, ElementCounts) {
    struct Row {
        Icon icon;
        std::size_t elements;
    };
    // A changed count here means a drawing gained or lost elements, even when its shape looks
    // unchanged.
    const Row rows[] = {
        {Icon::check, 3},     {Icon::file, 9},     {Icon::file_text, 15}, {Icon::info, 37},
        {Icon::settings, 34}, {Icon::record, 21},  {Icon::palette, 75},  // the longest drawing
        {Icon::power, 31},    {Icon::refresh, 28}, {Icon::marquee, 20},   {Icon::select_all, 23},
        {Icon::scissors, 46},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(name(row.icon));
        EXPECT_EQ(path(row.icon).elements().size(), row.elements);
    }
}

// Compares with ==, so the points must match exactly, with no tolerance.
TEST(DrawingsTest, CheckIsExactlyItsThreePoints) {
    BezPath expected;
    expected.move_to({5, 13});
    expected.line_to({10, 18});
    expected.line_to({20, 6});
    EXPECT_EQ(path(Icon::check), expected);
}

TEST(DrawingsTest, DrawingsBuiltOnOthersBeginWithTheirElements) {
    struct Row {
        const char* what;
        BezPath start;
        Icon icon;
        std::size_t shared;
    };
    // A circle of 32 segments is a move plus 32 lines, which makes 33 shared elements.
    const Row rows[] = {
        {"file in file_text", path(Icon::file), Icon::file_text, 9},
        {"marquee in select_all", path(Icon::marquee), Icon::select_all, 20},
        {"speaker of volume in volume_mute", path(Icon::volume), Icon::volume_mute, 7},
        {"circle in info", path_circle(12, 12, 9, 32), Icon::info, 33},
        {"circle in error", path_circle(12, 12, 9, 32), Icon::error, 33},
        {"circle in globe", path_circle(12, 12, 9, 32), Icon::globe, 33},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto& start = row.start.elements();
        const BezPath drawing = path(row.icon);
        const auto& els = drawing.elements();
        // The drawing it starts from must supply every shared element, and the drawing must have
        // more than those, so it adds something of its own.
        ASSERT_GE(start.size(), row.shared);
        ASSERT_GT(els.size(), row.shared);
        for (std::size_t i = 0; i < row.shared; ++i)
            EXPECT_EQ(els[i], start[i]) << "element " << i;
    }
    const BezPath info_path = path(Icon::info);
    const auto& info = info_path.elements();
    EXPECT_EQ(info[0].kind, Kind::move_to);
    // path_circle starts at (cx + r, cy), here (12 + 9, 12).
    EXPECT_TRUE(near(info[0].p[0], {21, 12}));
}

TEST(DrawingsTest, CircleRoutineIsAnUnclosedPolygonRunningClockwise) {
    const BezPath circle = path_circle(12, 12, 5, 20);
    const auto& els = circle.elements();
    // Twenty segments make a move plus 20 lines; the last point returns to the start, and no close
    // element is added.
    ASSERT_EQ(els.size(), 21u);
    EXPECT_EQ(els[0].kind, Kind::move_to);
    EXPECT_EQ(els[0].p[0], (Point{17, 12}));
    for (std::size_t i = 1; i < els.size(); ++i)
        EXPECT_EQ(els[i].kind, Kind::line_to) << i;
    // The last point is computed with trigonometry, so it is compared with a tolerance rather than
    // exactly.
    EXPECT_TRUE(near(els[20].p[0], {17, 12}));
    // Clockwise on the screen, where y grows downwards: the second point lies below.
    EXPECT_GT(els[1].p[0].y, 12);
    // Five of twenty steps is a quarter turn, which takes (17, 12) to (12, 17), straight below the
    // centre when y grows downwards.
    EXPECT_TRUE(near(els[5].p[0], {12, 17}));
    EXPECT_EQ(path(Icon::record), path_circle(12, 12, 5, 20));
}

TEST(DrawingsTest, ComputedPointsFollowTheirFormulas) {
    const double pi = std::numbers::pi;
    const auto settings = path(Icon::settings).elements();
    // 21.5 is 12 + 9.5, the point at angle 0 on the outer radius.
    EXPECT_TRUE(near(settings[0].p[0], {21.5, 12}));
    EXPECT_TRUE(near(settings[1].p[0], {12 + 6.5 * std::cos(pi / 8), 12 + 6.5 * std::sin(pi / 8)}));
    EXPECT_TRUE(near(settings[1].p[0], {18.005, 14.487}, 1e-3));
    // The first subpath runs through index 15, so the close sits at 16 and the second subpath
    // begins at 17.
    EXPECT_EQ(settings[16].kind, Kind::close);
    EXPECT_EQ(settings[17].kind, Kind::move_to);
    // (15, 12) is the start of a circle of radius 3 about the centre.
    EXPECT_TRUE(near(settings[17].p[0], {15, 12}));

    struct Arc {
        Icon icon;
        Point first, last;  // rounded as written beside the formula
    };
    // Each arc is open, with two subpaths and no close elements.
    for (const Arc& arc :
         {Arc{Icon::power, {15.66, 7.03}, {8.34, 7.03}}, Arc{Icon::refresh, {7.88, 6.34}, {7.88, 17.66}}}) {
        SCOPED_TRACE(name(arc.icon));
        const BezPath p = path(arc.icon);
        const auto parts = subpaths(p);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_TRUE(near(parts[0].front().p[0], arc.first, 0.01));
        EXPECT_TRUE(near(parts[0].back().p[0], arc.last, 0.01));
        EXPECT_EQ(std::ranges::count(p.elements(), Kind::close, &PathEl::kind), 0);
    }
    // The arrowhead of "refresh" meets the arc's end.
    const auto refresh = path(Icon::refresh).elements();
    // Radius 7 at 2.2 radians: cos is about −0.589 and sin about 0.809, which gives roughly (7.88,
    // 17.66), the refresh arc's last point.
    const Point end{12 + 7 * std::cos(2.2), 12 + 7 * std::sin(2.2)};
    EXPECT_TRUE(near(refresh[25].p[0], {end.x - 1.6, end.y - 1.9}));
    EXPECT_TRUE(near(refresh[26].p[0], end));
    EXPECT_TRUE(near(refresh[27].p[0], {end.x + 2.2, end.y - 0.7}));
}

TEST(DrawingsTest, MirrorPairs) {
    // Reflects about x = 12, so (5, 13) becomes (19, 13).
    const auto about_x12 = [](Point p) { return Point{24 - p.x, p.y}; };
    const auto across_diagonal = [](Point p) { return Point{p.y, p.x}; };
    struct Row {
        Icon a, b;
        std::function<Point(Point)> mirror;
        bool same_order;  // otherwise only the order of the subpaths differs
    };
    const Row rows[] = {
        {Icon::rewind, Icon::fast_forward, about_x12, false},
        {Icon::skip_back, Icon::skip_forward, about_x12, false},
        {Icon::rotate_cw, Icon::rotate_ccw, about_x12, true},
        {Icon::mirror, Icon::mirror_v, across_diagonal, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(name(row.a)) + " and " + std::string(name(row.b)));
        // Mirrors the first icon so that it can be compared directly with the second.
        const BezPath a = mapped(path(row.a), row.mirror);
        const BezPath b = path(row.b);
        if (row.same_order) {
            EXPECT_TRUE(near(a.elements(), b.elements())) << describe(a) << "\n" << describe(b);
            continue;
        }
        // Not const, because each matched subpath is erased below; that way a subpath can pair
        // with only one counterpart, even among duplicates.
        auto left = subpaths(a);
        const auto right = subpaths(b);
        ASSERT_EQ(left.size(), right.size());
        // Also requires that the order really differs, so a row marked false fails if the order
        // ever becomes the same.
        EXPECT_FALSE(near(a.elements(), b.elements())) << "the subpaths come in another order";
        for (const auto& part : right) {
            const auto match = std::ranges::find_if(left, [&](const auto& l) { return near(l, part); });
            ASSERT_NE(match, left.end()) << describe(b);
            left.erase(match);
        }
    }
}

// Checks that the first two subpaths are the 20-segment rings, each starting and ending at its own
// point.
TEST(DrawingsTest, ScissorsBeginWithTheirRings) {
    const auto parts = subpaths(path(Icon::scissors));
    ASSERT_EQ(parts.size(), 4u);
    for (auto [part, start] : {std::pair{parts[0], Point{10.1, 18}}, std::pair{parts[1], Point{19.1, 18}}}) {
        // Twenty segments make a move plus 20 lines.
        EXPECT_EQ(part.size(), 21u);
        EXPECT_TRUE(near(part.front().p[0], start));
        EXPECT_TRUE(near(part.back().p[0], start));
    }
}

TEST(DrawingsTest, BandageControlPointsReachFurthest) {
    std::vector<Point> controls;
    const BezPath bandage = path(Icon::bandage);
    for (const PathEl& el : bandage.elements())
        if (el.kind == Kind::cubic_to) controls.insert(controls.end(), {el.p[0], el.p[1]});
    // Only the two control points of each cubic are collected, in order, so the curves must appear
    // in this order.
    const std::vector<Point> expected{{18, 1.8}, {22.2, 6}, {6, 22.2}, {1.8, 18}};
    EXPECT_EQ(controls, expected);
}

TEST(DrawingsTest, ChevronsAreTheUpChevronTurned) {
    struct Row {
        Icon icon;
        std::array<Point, 3> points;
    };
    const Row rows[] = {
        {Icon::chevron_up, {{{6, 14}, {12, 8}, {18, 14}}}},
        {Icon::chevron_right, {{{10, 6}, {16, 12}, {10, 18}}}},
        {Icon::chevron_down, {{{18, 10}, {12, 16}, {6, 10}}}},
        {Icon::chevron_left, {{{14, 18}, {8, 12}, {14, 6}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(name(row.icon));
        const auto els = path(row.icon).elements();
        // A chevron is a move and two lines.
        ASSERT_EQ(els.size(), 3u);
        EXPECT_EQ(els[0].kind, Kind::move_to);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(near(els[i].p[0], row.points[i])) << i;
            if (i > 0) {
                EXPECT_EQ(els[i].kind, Kind::line_to);
            }
        }
    }
}

}  // namespace
}  // namespace vossmer::icons
