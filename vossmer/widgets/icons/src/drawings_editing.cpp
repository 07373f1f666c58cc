// The drawings of icons 71 to 116: the tools of an image editor, layer,
// selection, clipboard and crop commands, mirroring, plain shapes and image
// adjustments.

#include "drawings.hpp"
#include "pen.hpp"

namespace vossmer::icons {

// clang-format off
// (each drawing keeps one subpath per line)

raster::BezPath path_move() {
    // Four arms run from (12, 12) out to 2.5 and 21.5. Each arm ends in an open arrowhead whose
    // barbs sit 3 units back from the tip and 3 units to each side.
    return Pen{}
        .move(12, 2.5).line(12, 21.5)
        .move(2.5, 12).line(21.5, 12)
        .move(9, 5.5).line(12, 2.5).line(15, 5.5)
        .move(9, 18.5).line(12, 21.5).line(15, 18.5)
        .move(5.5, 9).line(2.5, 12).line(5.5, 15)
        .move(18.5, 9).line(21.5, 12).line(18.5, 15)
        .path();
}

// A closed barrel starts at the tip (3.5, 20.5). A closed bulb follows, and its lower edge runs
// parallel to the barrel's top edge.
raster::BezPath path_eyedropper() {
    return Pen{}
        .move(3.5, 20.5).line(5.5, 15.5).line(13, 8).line(16, 11).line(8.5, 18.5).close()
        .move(14.5, 4).line(20, 9.5).line(17, 12.5).line(11.5, 7).close()
        .path();
}

// Eight open strokes make a dashed square from 4 to 20. Each corner gets a 3.5-unit L and each
// side gets a 3-unit dash in the middle, leaving 3-unit gaps between them.
raster::BezPath path_marquee() {
    return Pen{}
        .move(4, 7.5).line(4, 4).line(7.5, 4)
        .move(10.5, 4).line(13.5, 4)
        .move(16.5, 4).line(20, 4).line(20, 7.5)
        .move(20, 10.5).line(20, 13.5)
        .move(20, 16.5).line(20, 20).line(16.5, 20)
        .move(13.5, 20).line(10.5, 20)
        .move(7.5, 20).line(4, 20).line(4, 16.5)
        .move(4, 13.5).line(4, 10.5)
        .path();
}

// The pail is followed by an open handle cubic, which peaks at t = 0.5 near y = 7.5 + 0.75 × (3 −
// 7.5) ≈ 4.1. Last comes a closed drop that is pointed at (19.5, 11).
raster::BezPath path_bucket() {
    return Pen{}
        .move(4, 7.5).line(16, 7.5).line(14, 20).line(6, 20).close()
        .move(6.5, 7.5).cubic(6.5, 3, 13.5, 3, 13.5, 7.5)
        .move(19.5, 11).cubic(21.5, 14, 21.5, 16.5, 19.5, 16.5).cubic(17.5, 16.5, 17.5, 14, 19.5, 11).close()
        .path();
}

raster::BezPath path_brush() {
    return Pen{}
        .move(20.5, 3.5).line(13, 11)
        .move(10.5, 8.5).line(15.5, 13.5)
        .move(9, 10).line(14, 15).line(10.5, 18.5)
            .cubic(8.5, 20.5, 6, 20, 3.5, 20.5).cubic(4, 18, 3.5, 15.5, 5.5, 13.5).close()
        .path();
}

raster::BezPath path_eraser() {
    return Pen{}
        .move(9.5, 3.5).line(20.5, 14.5).line(15, 20).line(4, 9).close()
        .move(15, 9).line(9.5, 14.5)
        .move(10, 20).line(21, 20)
        .path();
}

// Three parallel hatch strokes fill the lower-right half of the square. The longest one stops 1
// unit short of both corners.
raster::BezPath path_gradient() {
    return Pen{}
        .move(4, 4).line(20, 4).line(20, 20).line(4, 20).close()
        .move(5, 19).line(19, 5)
        .move(9, 19).line(19, 9)
        .move(13.5, 19).line(19, 13.5)
        .path();
}

raster::BezPath path_wand() {
    return Pen{}
        .move(3.5, 20.5).line(13, 11)
        .move(17.5, 3).line(17.5, 9)
        .move(14.5, 6).line(20.5, 6)
        .move(8, 3.5).line(8, 7.5)
        .move(6, 5.5).line(10, 5.5)
        .path();
}

// An ellipse 18 wide and 13 tall, built from four cubics about (12, 10.5), plus an open cord that
// trails from near its lower-left edge.
raster::BezPath path_lasso() {
    return Pen{}
        .move(12, 4)
            .cubic(17.5, 4, 21, 7, 21, 10.5).cubic(21, 14, 17.5, 17, 12, 17)
            .cubic(6.5, 17, 3, 14, 3, 10.5).cubic(3, 7, 6.5, 4, 12, 4).close()
        .move(7, 15.8).cubic(6, 18.5, 7.5, 20, 9.5, 20.5)
        .path();
}

raster::BezPath path_polygon() {
    return Pen{}.move(4, 9).line(11, 3.5).line(20, 8).line(17, 19.5).line(7, 20.5).close().path();
}

raster::BezPath path_type() {
    return Pen{}
        .move(5, 6.5).line(5, 4).line(19, 4).line(19, 6.5)
        .move(12, 4).line(12, 20)
        .move(8.5, 20).line(15.5, 20)
        .path();
}

// The stamp is a base line, a 13-by-3 plate and a trapezoid body rising to y = 9.5. The knob's
// cubic top peaks at 6 + 0.75 × (3 − 6) = 3.75.
raster::BezPath path_stamp() {
    return Pen{}
        .move(3.5, 20.5).line(20.5, 20.5)
        .move(5.5, 18).line(18.5, 18).line(18.5, 15).line(5.5, 15).close()
        .move(8, 15).line(9.5, 9.5).line(14.5, 9.5).line(16, 15)
        .move(9.5, 9.5).line(9.5, 6).cubic(9.5, 3, 14.5, 3, 14.5, 6).line(14.5, 9.5)
        .path();
}

// A strip at 45° with cubic end caps, crossed by two short strokes at right angles to it.
raster::BezPath path_bandage() {
    return Pen{}
        .move(3.9, 15.9).line(15.9, 3.9).cubic(18, 1.8, 22.2, 6, 20.1, 8.1)
            .line(8.1, 20.1).cubic(6, 22.2, 1.8, 18, 3.9, 15.9).close()
        .move(11.3, 8.5).line(15.5, 12.7)
        .move(8.5, 11.3).line(12.7, 15.5)
        .path();
}

raster::BezPath path_pen() {
    return Pen{}
        .move(20.5, 3.5).line(10, 8).line(4.5, 19.5).line(16, 14).close()
        .move(4.5, 19.5).line(13, 11)
        .path();
}

// A closed diamond sits on top. Below it are two open chevrons with the same half-width of 9, each
// 4 units lower than the one above.
raster::BezPath path_layers() {
    return Pen{}
        .move(12, 3).line(21, 8).line(12, 13).line(3, 8).close()
        .move(3, 12).line(12, 17).line(21, 12)
        .move(3, 16).line(12, 21).line(21, 16)
        .path();
}

// Pen{path_marquee()} continues the marquee path, so any change to the marquee also shows in this
// icon.
raster::BezPath path_select_all() {
    return Pen{path_marquee()}.move(8, 12).line(11, 15).line(16.5, 8.5).path();
}

// A 6-unit square sits at the centre. Four diagonal arrows point out from it, each with a
// right-angled head 3.5 long at its corner.
raster::BezPath path_expand() {
    return Pen{}
        .move(9, 9).line(15, 9).line(15, 15).line(9, 15).close()
        .move(7, 7).line(3.5, 3.5)
        .move(3.5, 7).line(3.5, 3.5).line(7, 3.5)
        .move(17, 7).line(20.5, 3.5)
        .move(17, 3.5).line(20.5, 3.5).line(20.5, 7)
        .move(7, 17).line(3.5, 20.5)
        .move(3.5, 17).line(3.5, 20.5).line(7, 20.5)
        .move(17, 17).line(20.5, 20.5)
        .move(17, 20.5).line(20.5, 20.5).line(20.5, 17)
        .path();
}

// A frame at 3.5 and 20.5 holds four arrows that point inward. Their heads stop 1.5 units from the
// centre on each axis.
raster::BezPath path_contract() {
    return Pen{}
        .move(3.5, 3.5).line(20.5, 3.5).line(20.5, 20.5).line(3.5, 20.5).close()
        .move(6.5, 6.5).line(10.5, 10.5)
        .move(10.5, 7).line(10.5, 10.5).line(7, 10.5)
        .move(17.5, 6.5).line(13.5, 10.5)
        .move(13.5, 7).line(13.5, 10.5).line(17, 10.5)
        .move(6.5, 17.5).line(10.5, 13.5)
        .move(7, 13.5).line(10.5, 13.5).line(10.5, 17)
        .move(17.5, 17.5).line(13.5, 13.5)
        .move(17, 13.5).line(13.5, 13.5).line(13.5, 17)
        .path();
}

// Two rings of radius 2.6 and two blades mirrored about x = 12. The blades cross at t = (12 − 5.5)
// / 10 = 0.65, which is y = 3.5 + 0.65 × 12.3 ≈ 11.5.
raster::BezPath path_scissors() {
    return Pen{}
        .circle(7.5, 18, 2.6, 20)
        .circle(16.5, 18, 2.6, 20)
        .move(5.5, 3.5).line(15.5, 15.8)
        .move(18.5, 3.5).line(8.5, 15.8)
        .path();
}

// The board's outline stays open between x = 9 and 15, which is where the closed clip sits.
raster::BezPath path_paste() {
    return Pen{}
        .move(9, 5).line(5.5, 5).line(5.5, 20.5).line(18.5, 20.5).line(18.5, 5).line(15, 5)
        .move(9, 7).line(9, 3.5).line(15, 3.5).line(15, 7).close()
        .path();
}

// The back sheet is an open outline that stops where the 9-unit front sheet covers it. The plus
// sign is centred on (19.5, 18.25).
raster::BezPath path_duplicate() {
    return Pen{}
        .move(15, 7.5).line(15, 4).line(4, 4).line(4, 15).line(7.5, 15)
        .move(7.5, 7.5).line(16.5, 7.5).line(16.5, 16.5).line(7.5, 16.5).close()
        .move(19.5, 15.5).line(19.5, 21)
        .move(16.8, 18.25).line(22.2, 18.25)
        .path();
}

raster::BezPath path_crop() {
    return Pen{}
        .move(7, 2.5).line(7, 17).line(21.5, 17)
        .move(2.5, 7).line(17, 7).line(17, 21.5)
        .path();
}

// A centre square plus the corner brackets of path_marquee, restated with the same coordinates but
// without the dashes.
raster::BezPath path_trim() {
    return Pen{}
        .move(9, 9).line(15, 9).line(15, 15).line(9, 15).close()
        .move(4, 7.5).line(4, 4).line(7.5, 4)
        .move(16.5, 4).line(20, 4).line(20, 7.5)
        .move(20, 16.5).line(20, 20).line(16.5, 20)
        .move(7.5, 20).line(4, 20).line(4, 16.5)
        .path();
}

// The circle spans 10.5 to 20.5 on each axis, so it overlaps the square's corner at (14.5, 15).
raster::BezPath path_mask() {
    return Pen{}
        .move(3.5, 4).line(14.5, 4).line(14.5, 15).line(3.5, 15).close()
        .circle(15.5, 15.5, 5, 28)
        .path();
}

// The three strokes end inside the rim. For example, at y = 8 the rim lies at x = 12 + √(8.5² −
// 4²) = 19.5, which is past the stroke's end at 19.
raster::BezPath path_invert() {
    return Pen{}
        .circle(12, 12, 8.5, 32)
        .move(12, 3.5).line(12, 20.5)
        .move(14, 8).line(19, 8)
        .move(14, 12).line(20.3, 12)
        .move(14, 16).line(19, 16)
        .path();
}

// Axis::horizontal gives three 4-unit dashes along y = 12, with triangles above and below pointing
// away from them. Any other axis gives the same figure laid along x = 12.
raster::BezPath path_mirror(Axis axis) {
    if (axis == Axis::horizontal)
        return Pen{}
            .move(3, 12).line(7, 12)
            .move(10, 12).line(14, 12)
            .move(17, 12).line(21, 12)
            .move(7, 9.5).line(12, 4).line(17, 9.5).close()
            .move(7, 14.5).line(12, 20).line(17, 14.5).close()
            .path();
    return Pen{}
        .move(12, 3).line(12, 7)
        .move(12, 10).line(12, 14)
        .move(12, 17).line(12, 21)
        .move(9.5, 7).line(4, 12).line(9.5, 17).close()
        .move(14.5, 7).line(20, 12).line(14.5, 17).close()
        .path();
}

raster::BezPath path_square() {
    return Pen{}.move(3.5, 6).line(20.5, 6).line(20.5, 18).line(3.5, 18).close().path();
}

// Four quarter cubics trace an ellipse 17 wide and 13 tall. Each control point sits 0.552 of the
// radius from its end: 8.5 × 0.552 ≈ 4.69 and 6.5 × 0.552 ≈ 3.59.
raster::BezPath path_circulo() {
    return Pen{}
        .move(3.5, 12)
        .cubic(3.5, 8.41, 7.31, 5.5, 12, 5.5)
        .cubic(16.69, 5.5, 20.5, 8.41, 20.5, 12)
        .cubic(20.5, 15.59, 16.69, 18.5, 12, 18.5)
        .cubic(7.31, 18.5, 3.5, 15.59, 3.5, 12)
        .close()
        .path();
}

// The corners have radius 4. Their controls sit 2.2 ≈ 4 × 0.552 from each end, which keeps the
// curves tangent to the 8-unit straight sides.
raster::BezPath path_rounded_square() {
    return Pen{}
        .move(8, 4).line(16, 4).cubic(18.2, 4, 20, 5.8, 20, 8)
        .line(20, 16).cubic(20, 18.2, 18.2, 20, 16, 20)
        .line(8, 20).cubic(5.8, 20, 4, 18.2, 4, 16)
        .line(4, 8).cubic(4, 5.8, 5.8, 4, 8, 4)
        .close()
        .path();
}

// Outer points lie at radius 9 from (12, 12), starting at (12, 3). Inner points lie at about 3.9;
// for example, (14.29, 8.85) is √(2.29² + 3.15²) ≈ 3.9 from the centre.
raster::BezPath path_star() {
    return Pen{}
        .move(12, 3).line(14.29, 8.85).line(20.56, 9.22).line(15.71, 13.21).line(17.29, 19.28)
        .line(12, 15.9).line(6.71, 19.28).line(8.29, 13.21).line(3.44, 9.22).line(9.71, 8.85).close()
        .path();
}

// The hexagon has radius 8.5 with points at top and bottom. Its side vertices sit at 12 ± 8.5 ×
// cos 30° ≈ 12 ± 7.36 across and 12 ± 4.25 down.
raster::BezPath path_hexagon() {
    return Pen{}
        .move(12, 3.5).line(19.36, 7.75).line(19.36, 16.25).line(12, 20.5).line(4.64, 16.25).line(4.64, 7.75)
        .close()
        .path();
}

raster::BezPath path_line() {
    return Pen{}
        .move(6.5, 17.5).line(17.5, 6.5)
        .move(3.5, 17).line(6.5, 17).line(6.5, 20).line(3.5, 20).close()
        .move(17.5, 4).line(20.5, 4).line(20.5, 7).line(17.5, 7).close()
        .path();
}

raster::BezPath path_flatten() {
    return Pen{}
        .move(3.5, 12).line(20.5, 12)
        .move(12, 3.5).line(12, 9)
        .move(9, 6).line(12, 9).line(15, 6)
        .move(12, 20.5).line(12, 15)
        .move(9, 18).line(12, 15).line(15, 18)
        .path();
}

// For clockwise, a three-quarter arc of radius 7 runs from (19, 12) through the bottom and left to
// (12, 5), with an arrowhead there pointing right. The controls sit 3.87 ≈ 7 × 0.552 from each
// end.
raster::BezPath path_rotate(Turn turn) {
    if (turn == Turn::clockwise)
        return Pen{}
            .move(19, 12)
                .cubic(19, 15.87, 15.87, 19, 12, 19).cubic(8.13, 19, 5, 15.87, 5, 12).cubic(5, 8.13, 8.13, 5, 12, 5)
            .move(9.2, 2.3).line(12.4, 5).line(9.2, 7.7)
            .path();
    // Any other turn mirrors the clockwise drawing across x = 12, so each x becomes 24 − x; for
    // example, 9.2 becomes 14.8.
    return Pen{}
        .move(5, 12)
            .cubic(5, 15.87, 8.13, 19, 12, 19).cubic(15.87, 19, 19, 15.87, 19, 12).cubic(19, 8.13, 15.87, 5, 12, 5)
        .move(14.8, 2.3).line(11.6, 5).line(14.8, 7.7)
        .path();
}

// Two 12-unit squares offset by 5. Both are fully outlined, so their edges cross where they
// overlap.
raster::BezPath path_shadow() {
    return Pen{}
        .move(8.5, 8.5).line(20.5, 8.5).line(20.5, 20.5).line(8.5, 20.5).close()
        .move(3.5, 3.5).line(15.5, 3.5).line(15.5, 15.5).line(3.5, 15.5).close()
        .path();
}

// Eight rays span radius 6.5 to 9.5. The diagonal ray from (5.3, 5.3) starts 6.7 × √2 ≈ 9.5 from
// the centre and is 2.1 × √2 ≈ 3 long, matching the straight rays.
raster::BezPath path_brightness() {
    return Pen{}
        .circle(12, 12, 4.5, 24)
        .move(12, 2.5).line(12, 5.5)
        .move(12, 18.5).line(12, 21.5)
        .move(2.5, 12).line(5.5, 12)
        .move(18.5, 12).line(21.5, 12)
        .move(5.3, 5.3).line(7.4, 7.4)
        .move(16.6, 16.6).line(18.7, 18.7)
        .move(18.7, 5.3).line(16.6, 7.4)
        .move(7.4, 16.6).line(5.3, 18.7)
        .path();
}

raster::BezPath path_contrast() {
    return Pen{}
        .move(4, 4).line(20, 4).line(20, 20).line(4, 20).close()
        .move(20, 4).line(4, 20)
        .move(11, 4).line(4, 11)
        .move(16, 4).line(4, 16)
        .path();
}

// The lower two spokes end on path_hexagon's lower side vertices, so the three spokes lie 120°
// apart.
raster::BezPath path_color_wheel() {
    return Pen{}
        .circle(12, 12, 8.5, 32)
        .move(12, 12).line(12, 3.5)
        .move(12, 12).line(19.36, 16.25)
        .move(12, 12).line(4.64, 16.25)
        .path();
}

raster::BezPath path_blur() {
    return Pen{}
        .move(12, 4).line(4, 4).line(4, 20).line(12, 20)
        .move(14.5, 5.5).line(14.5, 18.5)
        .move(17.5, 7.5).line(17.5, 16.5)
        .move(20, 9.5).line(20, 14.5)
        .path();
}

raster::BezPath path_levels() {
    return Pen{}
        .move(3.5, 20).line(20.5, 20)
        .move(6, 20).line(6, 15)
        .move(9, 20).line(9, 9)
        .move(12, 20).line(12, 4.5)
        .move(15, 20).line(15, 11)
        .move(18, 20).line(18, 16)
        .path();
}

// One cubic crosses the frame between opposite corners, and its controls pull it into an S shape.
raster::BezPath path_curve() {
    return Pen{}
        .move(4, 4).line(20, 4).line(20, 20).line(4, 20).close()
        .move(4, 20).cubic(15, 20.5, 9, 3.5, 20, 4)
        .path();
}

// close() draws the dome's flat bottom from (16, 18.5) back to (8, 18.5). Two dashes stand on each
// side.
raster::BezPath path_segment() {
    return Pen{}
        .move(8, 18.5).cubic(5, 14, 7, 6.5, 12, 6.5).cubic(17, 6.5, 19, 14, 16, 18.5).close()
        .move(3.5, 8).line(3.5, 12)
        .move(3.5, 15).line(3.5, 19)
        .move(20.5, 8).line(20.5, 12)
        .move(20.5, 15).line(20.5, 19)
        .path();
}

// Four cubics run from the bottom point (12, 20.5) round the left lobe to the notch (12, 8) and
// back round the right lobe. Each x on the right is 24 minus its mirror on the left.
raster::BezPath path_heart() {
    return Pen{}
        .move(12, 20.5)
        .cubic(3, 14.5, 2, 10.5, 3.5, 7.5)
        .cubic(5.5, 3.5, 10.5, 4, 12, 8)
        .cubic(13.5, 4, 18.5, 3.5, 20.5, 7.5)
        .cubic(22, 10.5, 21, 14.5, 12, 20.5)
        .close()
        .path();
}

// A 7-unit square plus an arrow whose head has two 6-unit arms meeting at (20.5, 3.5).
raster::BezPath path_upscale() {
    return Pen{}
        .move(4, 13).line(11, 13).line(11, 20).line(4, 20).close()
        .move(13, 11).line(20.5, 3.5)
        .move(14.5, 3.5).line(20.5, 3.5).line(20.5, 9.5)
        .path();
}

// clang-format on

}  // namespace vossmer::icons
