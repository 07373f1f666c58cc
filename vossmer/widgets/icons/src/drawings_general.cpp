// The drawings of icons 0 to 70: files and folders, editing marks, chevrons,
// notices, media controls, and symbols for content and everyday objects.

#include <cmath>
#include <numbers>

#include "drawings.hpp"
#include "pen.hpp"

namespace vossmer::icons {

namespace {

// Converts degrees to radians. Because it is constexpr, it can be used in constant expressions.
constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

// clang-format off
// (each drawing keeps one subpath per line)

raster::BezPath path_file() {
    // The page outline cuts off its upper-right corner from (14, 3) to (19, 8). The second stroke
    // draws the fold behind that cut.
    return Pen{}
        .move(6, 3).line(14, 3).line(19, 8).line(19, 21).line(6, 21).close()
        .move(14, 3).line(14, 8).line(19, 8)
        .path();
}

raster::BezPath path_folder() {
    return Pen{}.move(3, 8).line(3, 19).line(21, 19).line(21, 8).line(11, 8).line(9, 5).line(3, 5).close().path();
}

// The front flap's top edge runs at y = 11 from x = 23 to x = 7, reaching 2 units past the back's
// right side at 21.
raster::BezPath path_folder_open() {
    return Pen{}
        .move(3, 8).line(3, 19).line(21, 19).line(23, 11).line(7, 11).line(5, 19)
        .move(3, 8).line(9, 8).line(11, 11).line(21, 11)
        .path();
}

// A body with its upper-right corner cut off, an open shutter stroke along the top, and a closed
// label from y = 13 down to the bottom edge.
raster::BezPath path_save() {
    return Pen{}
        .move(4, 4).line(17, 4).line(20, 7).line(20, 20).line(4, 20).close()
        .move(8, 4).line(8, 9).line(15, 9).line(15, 4)
        .move(7, 13).line(17, 13).line(17, 20).line(7, 20).close()
        .path();
}

// A folder with a down arrow. The arrow's stem starts above the folder at y = 2, and its head ends
// at (12, 14).
raster::BezPath path_open() {
    return Pen{}
        .move(3, 19).line(3, 8).line(9, 8).line(11, 10).line(21, 10).line(21, 19).close()
        .move(12, 2).line(12, 14)
        .move(9, 11).line(12, 14).line(15, 11)
        .path();
}

raster::BezPath path_plus() {
    return Pen{}.move(12, 5).line(12, 19).move(5, 12).line(19, 12).path();
}

raster::BezPath path_minus() {
    return Pen{}.move(5, 12).line(19, 12).path();
}

raster::BezPath path_x() {
    return Pen{}.move(6, 6).line(18, 18).move(18, 6).line(6, 18).path();
}

raster::BezPath path_check() {
    return Pen{}.move(5, 13).line(10, 18).line(20, 6).path();
}

raster::BezPath path_edit() {
    return Pen{}
        .move(4, 20).line(8, 19).line(20, 7).line(17, 4).line(5, 16).close()
        .move(14, 7).line(17, 10)
        .path();
}

// A lid line and handle over a can that tapers from x 6–18 at the top to 7–17 at the bottom, with
// two ribs inside.
raster::BezPath path_trash() {
    return Pen{}
        .move(4, 6).line(20, 6)
        .move(9, 6).line(9, 4).line(15, 4).line(15, 6)
        .move(6, 6).line(7, 21).line(17, 21).line(18, 6)
        .move(10, 10).line(10, 17)
        .move(14, 10).line(14, 17)
        .path();
}

// Rotates an up-pointing chevron about (12, 12). Because y grows downward, positive degrees turn
// it clockwise on screen.
raster::BezPath path_chevron(double degrees) {
    const double a = radians(degrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    const auto turned = [&](double x, double y) {
        // This is the standard 2D rotation about (12, 12). For degrees = 90, c ≈ 0 and s = 1, so
        // the apex (12, 8) maps to (12 − (−4), 12) = (16, 12) and the chevron points right. At 180
        // it points down; at 270 it points left.
        return raster::Point{12 + (x - 12) * c - (y - 12) * s, 12 + (x - 12) * s + (y - 12) * c};
    };
    raster::BezPath out;
    out.move_to(turned(6, 14));
    out.line_to(turned(12, 8));
    out.line_to(turned(18, 14));
    return out;
}

raster::BezPath path_home() {
    return Pen{}
        .move(3, 12).line(12, 4).line(21, 12)
        .move(5, 11).line(5, 20).line(19, 20).line(19, 11)
        .move(10, 20).line(10, 14).line(14, 14).line(14, 20)
        .path();
}

// The handle starts at (14.5, 14.5), which is 4 × √2 ≈ 5.66 from the lens centre, just outside its
// radius of 5.5.
raster::BezPath path_search() {
    return Pen{}.circle(10.5, 10.5, 5.5, 24).move(14.5, 14.5).line(20, 20).path();
}

// The dot is a 1.5-unit stroke from y = 7 to 8.5, set above the stem that runs from 11 to 17.
raster::BezPath path_info() {
    return Pen{}.circle(12, 12, 9, 32).move(12, 7).line(12, 8.5).move(12, 11).line(12, 17).path();
}

raster::BezPath path_warning() {
    return Pen{}
        .move(12, 3).line(22, 21).line(2, 21).close()
        .move(12, 10).line(12, 15)
        .move(12, 17.5).line(12, 18.5)
        .path();
}

raster::BezPath path_error() {
    return Pen{}.circle(12, 12, 9, 32).move(8.5, 8.5).line(15.5, 15.5).move(15.5, 8.5).line(8.5, 15.5).path();
}

// The dome closes along y = 17, where a longer rim line from 3.5 to 20.5 lies over it. The clapper
// is a short stroke at y = 20.
raster::BezPath path_bell() {
    return Pen{}
        .move(5, 17).cubic(5, 8, 8, 5, 12, 5).cubic(16, 5, 19, 8, 19, 17).close()
        .move(3.5, 17).line(20.5, 17)
        .move(10.5, 20).line(13.5, 20)
        .path();
}

// A gear of 16 vertices alternating between radius 9.5 and 6.5, then its hub.
raster::BezPath path_settings() {
    raster::BezPath out;
    // Angles advance by 22.5°, so the 16 points go once round the circle. Even i takes radius 9.5,
    // giving tooth tips at 0°, 45° and so on; odd i takes radius 6.5 between them.
    for (int i = 0; i < 16; ++i) {
        const double a = radians(i * 22.5);
        const double r = i % 2 == 0 ? 9.5 : 6.5;
        const raster::Point p{12 + r * std::cos(a), 12 + r * std::sin(a)};
        if (i == 0)
            out.move_to(p);
        else
            out.line_to(p);
    }
    // Joins the last point, at 337.5° and radius 6.5, back to the first tip at (21.5, 12).
    out.close_path();
    // The hub is a separate ring of radius 3 about the same centre.
    append_circle(out, 12, 12, 3, 16);
    return out;
}

raster::BezPath path_more() {
    return Pen{}.circle(6, 12, 1.5, 12).circle(12, 12, 1.5, 12).circle(18, 12, 1.5, 12).path();
}

raster::BezPath path_play() {
    return Pen{}.move(8, 5).line(8, 19).line(18, 12).close().path();
}

raster::BezPath path_pause() {
    return Pen{}.move(9, 6).line(9, 18).move(15, 6).line(15, 18).path();
}

raster::BezPath path_stop() {
    return Pen{}.move(7, 7).line(17, 7).line(17, 17).line(7, 17).close().path();
}

// Direction::back draws a bar at x = 7 and a triangle based at x = 17 that points to it. The other
// direction draws a triangle based at x = 7 that points to a bar at x = 17.
raster::BezPath path_skip(Direction direction) {
    if (direction == Direction::back)
        return Pen{}.move(7, 6).line(7, 18).move(17, 6).line(17, 18).line(8, 12).close().path();
    return Pen{}.move(7, 6).line(7, 18).line(16, 12).close().move(17, 6).line(17, 18).path();
}

raster::BezPath path_seek(Direction direction) {
    if (direction == Direction::back)
        return Pen{}
            .move(11, 6).line(11, 18).line(4, 12).close()
            .move(20, 6).line(20, 18).line(13, 12).close()
            .path();
    return Pen{}
        .move(4, 6).line(4, 18).line(11, 12).close()
        .move(13, 6).line(13, 18).line(20, 12).close()
        .path();
}

raster::BezPath path_volume(Sound sound) {
    // The speaker body is drawn into pen first, so both branches extend the same path.
    Pen pen;
    pen.move(3, 9).line(8, 9).line(12, 5).line(12, 19).line(8, 15).line(3, 15).close();
    if (sound == Sound::muted) return pen.move(15, 9).line(21, 15).move(21, 9).line(15, 15).path();
    // Each wave's midpoint lies halfway to its control point. For the outer wave that is x = 17.5
    // + 0.5 × (21.5 − 17.5) = 19.5.
    return pen.move(15, 9).quad(17.5, 12, 15, 15).move(17.5, 7).quad(21.5, 12, 17.5, 17).path();
}

raster::BezPath path_repeat() {
    return Pen{}
        .move(6, 9).line(16, 9)
        .move(14, 7).line(17, 9).line(14, 11)
        .move(18, 15).line(8, 15)
        .move(10, 13).line(7, 15).line(10, 17)
        .path();
}

raster::BezPath path_shuffle() {
    return Pen{}
        .move(5, 8).line(19, 16)
        .move(16, 15.5).line(20, 16.5).line(17.5, 13)
        .move(5, 16).line(19, 8)
        .move(17.5, 11).line(20, 7.5).line(16, 8.5)
        .path();
}

raster::BezPath path_equalizer() {
    return Pen{}
        .move(7, 5).line(7, 19)
        .move(12, 5).line(12, 19)
        .move(17, 5).line(17, 19)
        .move(5, 9).line(9, 9)
        .move(10, 14).line(14, 14)
        .move(15, 8).line(19, 8)
        .path();
}

raster::BezPath path_camera() {
    return Pen{}
        .move(4, 8).line(7, 8).line(9, 6).line(15, 6).line(17, 8).line(20, 8).line(20, 18).line(4, 18).close()
        .circle(12, 13, 3.5, 16)
        .path();
}

// A needle 4 units across and 4 units up ends about 5.66 from the centre, inside the dial's radius
// of 6.
raster::BezPath path_gauge() {
    return Pen{}.circle(12, 13, 6, 20).move(12, 13).line(16, 9).path();
}

raster::BezPath path_image() {
    return Pen{}
        .move(4, 5).line(20, 5).line(20, 19).line(4, 19).close()
        .circle(8.5, 9.5, 1.6, 12)
        .move(4, 17).line(10, 12).line(14, 15).line(17, 12).line(20, 15)
        .path();
}

// Two stems are joined by a sloping beam. Each note-head ring of radius 2 is placed so its right
// edge meets a stem's foot.
raster::BezPath path_music() {
    return Pen{}
        .move(9, 18).line(9, 6).line(19, 4).line(19, 16)
        .circle(7, 18, 2, 14)
        .circle(17, 16, 2, 14)
        .path();
}

// Two inner verticals bound the side strips, and sprocket marks sit at y = 7.5, 11 and 14.5 in
// each strip.
raster::BezPath path_film() {
    return Pen{}
        .move(4, 5).line(20, 5).line(20, 19).line(4, 19).close()
        .move(8, 5).line(8, 19)
        .move(16, 5).line(16, 19)
        .move(4, 7.5).line(8, 7.5)
        .move(16, 7.5).line(20, 7.5)
        .move(4, 11).line(8, 11)
        .move(16, 11).line(20, 11)
        .move(4, 14.5).line(8, 14.5)
        .move(16, 14.5).line(20, 14.5)
        .path();
}

raster::BezPath path_archive() {
    return Pen{}
        .move(3, 5).line(21, 5).line(21, 9).line(3, 9).close()
        .move(4.5, 9).line(4.5, 20).line(19.5, 20).line(19.5, 9)
        .move(10, 12).line(14, 12)
        .path();
}

raster::BezPath path_code() {
    return Pen{}
        .move(9, 7).line(4, 12).line(9, 17)
        .move(15, 7).line(20, 12).line(15, 17)
        .move(13, 6).line(11, 18)
        .path();
}

// Extends path_file, so this page outline changes whenever path_file does. Three text lines are
// added, and the last one is shorter.
raster::BezPath path_file_text() {
    return Pen{path_file()}
        .move(8.5, 12).line(16.5, 12)
        .move(8.5, 15).line(16.5, 15)
        .move(8.5, 18).line(13.5, 18)
        .path();
}

// The two hooks are point-symmetric through (12, 12): each (x, y) in one hook becomes (24 − x, 24
// − y) in the other.
raster::BezPath path_link() {
    return Pen{}
        .move(10, 14).line(7, 11).cubic(5, 9, 5, 7, 7, 5).cubic(9, 3, 11, 3, 13, 5).line(15, 7)
        .move(14, 10).line(17, 13).cubic(19, 15, 19, 17, 17, 19).cubic(15, 21, 13, 21, 11, 19).line(9, 17)
        .path();
}

raster::BezPath path_font() {
    return Pen{}
        .move(6, 20).line(12, 4).line(18, 20)
        .move(8.5, 14).line(15.5, 14)
        .move(4.5, 20).line(7.5, 20)
        .move(16.5, 20).line(19.5, 20)
        .path();
}

raster::BezPath path_grid() {
    return Pen{}
        .move(4, 4).line(11, 4).line(11, 11).line(4, 11).close()
        .move(13, 4).line(20, 4).line(20, 11).line(13, 11).close()
        .move(4, 13).line(11, 13).line(11, 20).line(4, 20).close()
        .move(13, 13).line(20, 13).line(20, 20).line(13, 20).close()
        .path();
}

raster::BezPath path_rows() {
    return Pen{}.move(4, 6).line(20, 6).move(4, 12).line(20, 12).move(4, 18).line(20, 18).path();
}

// A frame, a header line at y = 9.5, and a column divider that runs only below the header.
raster::BezPath path_table() {
    return Pen{}
        .move(4, 5).line(20, 5).line(20, 19).line(4, 19).close()
        .move(4, 9.5).line(20, 9.5)
        .move(11, 9.5).line(11, 19)
        .path();
}

raster::BezPath path_columns() {
    return Pen{}
        .move(4, 4).line(11, 4).line(11, 20).line(4, 20).close()
        .move(13, 4).line(20, 4).line(20, 20).line(13, 20).close()
        .path();
}

// The meridian cubics bulge to x = 12 ± 0.75 × 5.5 ≈ 7.9 and 16.1. The parallels stop at 3.6 and
// 20.4, just inside the rim, which at y = 9.3 lies at 12 ± √(81 − 2.7²) ≈ 12 ± 8.59.
raster::BezPath path_globe() {
    return Pen{}
        .circle(12, 12, 9, 32)
        .move(12, 3).cubic(6.5, 7, 6.5, 17, 12, 21)
        .move(12, 3).cubic(17.5, 7, 17.5, 17, 12, 21)
        .move(3.6, 9.3).line(20.4, 9.3)
        .move(3.6, 14.7).line(20.4, 14.7)
        .path();
}

// The outline closes along the ground from (22, 20) back to (2, 20), and a snow line sits below
// the peak at (8.5, 8).
raster::BezPath path_mountain() {
    return Pen{}
        .move(2, 20).line(8.5, 8).line(13, 15).line(16, 11).line(22, 20).close()
        .move(6.6, 11.5).line(8.5, 8).line(10.3, 11)
        .path();
}

raster::BezPath path_leaf() {
    return Pen{}
        .move(5, 19).cubic(5, 9, 12, 4, 19, 5).cubic(20, 12, 15, 19, 5, 19).close()
        .move(7.5, 16.5).line(16.5, 7.5)
        .path();
}

// A head ring of radius 4 about (12, 8). The shoulders are one open cubic from (4.5, 20) to (19.5,
// 20).
raster::BezPath path_user() {
    return Pen{}.circle(12, 8, 4, 24).move(4.5, 20).cubic(4.5, 14.5, 19.5, 14.5, 19.5, 20).path();
}

// The first and last cubics each put a control point on the endpoint (12, 3), which gives the drop
// a sharp tip.
raster::BezPath path_droplet() {
    return Pen{}
        .move(12, 3)
        .cubic(12, 3, 18.5, 11, 18.5, 15.5)
        .cubic(18.5, 19.5, 15.5, 21.5, 12, 21.5)
        .cubic(8.5, 21.5, 5.5, 19.5, 5.5, 15.5)
        .cubic(5.5, 11, 12, 3, 12, 3)
        .close()
        .path();
}

raster::BezPath path_clock() {
    return Pen{}.circle(12, 12, 8.5, 28).move(12, 12).line(12, 6.5).move(12, 12).line(16, 13.5).path();
}

// A ring of radius 7 about (12, 13) with a gap 1.1 radians wide centred on the
// top, running clockwise from the gap's right end, then the bar through the gap.
raster::BezPath path_power() {
    raster::BezPath out;
    // 29 points cover 2π − 1.1 radians in 28 steps. Because y grows downward, −π/2 is the top and
    // rising a moves clockwise. At i = 0, a ≈ −1.02 and the point is about (15.66, 7.04); i = 28
    // mirrors it at (8.34, 7.04).
    for (int i = 0; i <= 28; ++i) {
        const double a = -std::numbers::pi / 2 + 0.55 + i * (2 * std::numbers::pi - 1.1) / 28;
        const raster::Point p{12 + 7 * std::cos(a), 13 + 7 * std::sin(a)};
        if (i == 0)
            out.move_to(p);
        else
            out.line_to(p);
    }
    // The arc is never closed, so the gap stays open. The bar starts at y = 4, 2 units above the
    // ring's top at 13 − 7 = 6.
    out.move_to({12, 4});
    out.line_to({12, 12});
    return out;
}

raster::BezPath path_mail() {
    return Pen{}
        .move(3.5, 6).line(20.5, 6).line(20.5, 18).line(3.5, 18).close()
        .move(3.5, 6.5).line(12, 13).line(20.5, 6.5)
        .path();
}

raster::BezPath path_keyboard() {
    return Pen{}
        .move(2.5, 7).line(21.5, 7).line(21.5, 17).line(2.5, 17).close()
        .move(5.5, 10).line(7.1, 10)
        .move(9, 10).line(10.6, 10)
        .move(12.5, 10).line(14.1, 10)
        .move(16, 10).line(17.6, 10)
        .move(8, 13.8).line(16, 13.8)
        .path();
}

raster::BezPath path_palette() {
    return Pen{}
        .circle(12, 12, 8.5, 28)
        .circle(12, 16.5, 1.8, 12)
        .circle(8.3, 9, 1, 10)
        .circle(12, 7.4, 1, 10)
        .circle(15.7, 9.4, 1, 10)
        .path();
}

// An open shackle whose cubic top peaks at 8 + 0.75 × (5 − 8) = 5.75.
raster::BezPath path_lock() {
    return Pen{}
        .move(6, 11).line(18, 11).line(18, 20).line(6, 20).close()
        .move(8.5, 11).line(8.5, 8).cubic(8.5, 5, 15.5, 5, 15.5, 8).line(15.5, 11)
        .path();
}

// The shaft starts about 3.54 from the bow's centre, just past the bow's radius of 3.5.
raster::BezPath path_key() {
    return Pen{}.circle(8, 8, 3.5, 18).move(10.5, 10.5).line(19, 19).move(16.5, 16.5).line(19, 14).path();
}

raster::BezPath path_monitor() {
    return Pen{}
        .move(3, 5).line(21, 5).line(21, 16).line(3, 16).close()
        .move(9.5, 19).line(14.5, 19)
        .move(12, 16).line(12, 19)
        .path();
}

// Four tips lie 9 units from (12, 12), and the inner corners sit 1.7 units off each axis.
raster::BezPath path_sparkle() {
    return Pen{}
        .move(12, 3).line(13.7, 10.3).line(21, 12).line(13.7, 13.7)
        .line(12, 21).line(10.3, 13.7).line(3, 12).line(10.3, 10.3).close()
        .path();
}

raster::BezPath path_mic() {
    return Pen{}
        .move(9, 6).cubic(9, 3.5, 15, 3.5, 15, 6).line(15, 11).cubic(15, 13.5, 9, 13.5, 9, 11).close()
        .move(6.5, 11).cubic(6.5, 16, 17.5, 16, 17.5, 11)
        .move(12, 16).line(12, 20)
        .move(8.5, 20).line(15.5, 20)
        .path();
}

raster::BezPath path_mouse() {
    return Pen{}
        .move(7, 8).cubic(7, 4, 17, 4, 17, 8).line(17, 16).cubic(17, 20, 7, 20, 7, 16).close()
        .move(12, 5).line(12, 9)
        .path();
}

// Three cubics bulge over the top, and close() supplies the flat bottom from (17, 17) back to (7,
// 17).
raster::BezPath path_cloud() {
    return Pen{}
        .move(7, 17)
        .cubic(3.5, 17, 3.5, 12, 7, 12)
        .cubic(7, 7.5, 13.5, 7, 14.5, 11)
        .cubic(18.5, 10.5, 20.5, 16, 17, 17)
        .close()
        .path();
}

// Both cubics share the ends (15, 4.5) and (15, 19.5). Their controls at x = 9 and 10 bulge them
// left by different amounts, leaving a thin crescent.
raster::BezPath path_moon() {
    return Pen{}.move(15, 4.5).cubic(9, 6, 9, 18, 15, 19.5).cubic(10, 17, 10, 7, 15, 4.5).close().path();
}

// An arc of radius 7 about (12, 12) running clockwise from the upper left over
// the top to the lower left end E, then an arrowhead at E.
raster::BezPath path_refresh() {
    raster::BezPath out;
    // 25 points cover 4.4 radians, from −2.2 at the upper left through the top and right to 2.2 at
    // the lower left. That leaves 2π − 4.4 ≈ 1.88 radians open on the left.
    for (int i = 0; i <= 24; ++i) {
        const double a = -2.2 + i * 4.4 / 24;
        const raster::Point p{12 + 7 * std::cos(a), 12 + 7 * std::sin(a)};
        if (i == 0)
            out.move_to(p);
        else
            out.line_to(p);
    }
    // Uses the same angle as the loop's last point, giving about (12 − 4.12, 12 + 5.66) = (7.88,
    // 17.66).
    const raster::Point end{12 + 7 * std::cos(2.2), 12 + 7 * std::sin(2.2)};
    // The barbs at about (6.28, 15.76) and (10.08, 16.96) meet at end as an open V.
    out.move_to({end.x - 1.6, end.y - 1.9});
    out.line_to(end);
    out.line_to({end.x + 2.2, end.y - 0.7});
    return out;
}

raster::BezPath path_puzzle() {
    // The knob cubic runs from x = 9.5 to 14.5 and peaks at 9 − 0.75 × 3 = 6.75.
    return Pen{}
        .move(5, 9).line(9.5, 9).cubic(9.5, 6, 14.5, 6, 14.5, 9).line(19, 9).line(19, 19).line(5, 19).close()
        .path();
}

// Same layout as path_duplicate but with 12-unit sheets: the back outline stops where the front
// sheet covers it.
raster::BezPath path_copy() {
    return Pen{}
        .move(16, 8).line(16, 4).line(4, 4).line(4, 16).line(8, 16)
        .move(8, 8).line(20, 8).line(20, 20).line(8, 20).close()
        .path();
}

// clang-format on

}  // namespace vossmer::icons
