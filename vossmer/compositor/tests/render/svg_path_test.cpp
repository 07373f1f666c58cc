#include "vossmer-compositor/render/svg_path.hpp"

#include <gtest/gtest.h>

#include "path_text.hpp"

namespace vossmer::compositor {
namespace {

using testing::path_text;

TEST(SvgPath, ValidFormsGiveTheirPath) {
    struct Case {
        const char* data;
        const char* path;
    };
    const Case cases[] = {
        {"", ""},
        {" \n\t ", ""},
        {"M10 20 L30 40 Z", "M10,20 L30,40 Z"},
        {"m10 20 l5 5 h10 v-5 z", "M10,20 L15,25 L25,25 L25,20 Z"},
        {"M10 20 H0 V5", "M10,20 L0,20 L0,5"},
        // Implicit repeats: further pairs after a move-to are line-tos.
        {"M0 0 10 0 10 10", "M0,0 L10,0 L10,10"},
        {"m1 1 2 2", "M1,1 L3,3"},
        {"M0,0L1,1,2,2", "M0,0 L1,1 L2,2"},
        {"M0 0 h1 2 v3", "M0,0 L1,0 L3,0 L3,3"},
        // After a close, the current point is the start of the subpath.
        {"M5 5 L6 6 Z l2 0", "M5,5 L6,6 Z L7,5"},
        {"M0 0 L1 0 M5 5 m1 1", "M0,0 L1,0 M5,5 M6,6"},
        // Numbers: exponents, signs and dots as separators.
        {"M1e1-2.5.5.5", "M10,-2.5 L0.5,0.5"},
        {"M+1E+1 2e-1", "M10,0.2"},
        // Smooth curves reflect the previous control point, or take the
        // current point after another command.
        {"M0,0C1,2,3,4,5,6S9,10,11,12", "M0,0 C1,2 3,4 5,6 C7,8 9,10 11,12"},
        {"M0 0 L5 6 S9 10 11 12", "M0,0 L5,6 C5,6 9,10 11,12"},
        {"M0 0Q5 10 10 0T20 0", "M0,0 Q5,10 10,0 Q15,-10 20,0"},
        {"M0 0 q5 10 10 0 t10 0", "M0,0 Q5,10 10,0 Q15,-10 20,0"},
        {"M0 0 T10 0", "M0,0 Q0,0 10,0"},
        {"M0 0 c1 1 2 2 3 3 s1 1 2 2", "M0,0 C1,1 2,2 3,3 C4,4 4,4 5,5"},
        // Arcs as cubics of at most a quarter turn; flags may touch numbers.
        {"M0 0 A10 10 0 0 1 20 0", "M0,0 C0,-5.523 4.477,-10 10,-10 C15.523,-10 20,-5.523 20,0"},
        {"M0 0a10 10 0 0020 0", "M0,0 C0,5.523 4.477,10 10,10 C15.523,10 20,5.523 20,0"},
        {"M0 0 A10 10 0 0 1 10 10", "M0,0 C5.523,0 10,4.477 10,10"},
        {"M0 0 A10 10 0 1 0 10 10",
         "M0,0 C-5.523,0 -10,4.477 -10,10 C-10,15.523 -5.523,20 0,20 C5.523,20 10,15.523 10,10"},
        // Radii too small are scaled up to reach; negative radii count positive.
        {"M0 0 A1 1 0 0 1 20 0", "M0,0 C0,-5.523 4.477,-10 10,-10 C15.523,-10 20,-5.523 20,0"},
        {"M0 0 A-10 -10 0 0 1 20 0", "M0,0 C0,-5.523 4.477,-10 10,-10 C15.523,-10 20,-5.523 20,0"},
        // A zero radius draws a line; an arc to its own start draws nothing.
        {"M0 0 A0 5 0 0 1 10 0", "M0,0 L10,0"},
        {"M5 5 A3 3 0 0 1 5 5", "M5,5"},
        // A rotated ellipse: a half turn of rx 20, ry 10 at 90° ends straight below.
        {"M0 0 A20 10 90 0 1 0 40", "M0,0 C5.523,0 10,8.954 10,20 C10,31.046 5.523,40 0,40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto path = parse_svg_path(c.data);
        ASSERT_TRUE(path.has_value()) << path.error().display();
        EXPECT_EQ(path_text(*path), c.path);
    }
}

TEST(SvgPath, MalformedDataAreRefused) {
    using K = PathDataError::Kind;
    struct Case {
        const char* data;
        K kind;
        std::size_t offset;
    };
    const Case cases[] = {
        {"L 10 10", K::missing_move_to, 0},
        {"  10 10", K::missing_move_to, 2},
        {"M 10", K::bad_number, 4},
        {"M", K::bad_number, 1},
        {"M 10 10 X 5", K::unknown_command, 8},
        {"M 0 0 A 5 5 0 2 1 10 10", K::bad_number, 14},
        {"M 0 0 Z 5", K::bad_number, 8},
        {"M . 5", K::bad_number, 2},
        {"M 0 0 L 1,,2", K::bad_number, 10},
        {"M 0 0 L 1e999 2", K::bad_number, 8},
        {"M 0 0 C 1 2 3 4 5", K::bad_number, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto path = parse_svg_path(c.data);
        ASSERT_FALSE(path.has_value());
        EXPECT_EQ(path.error(), (PathDataError{c.kind, c.offset}));
        EXPECT_FALSE(path.error().display().empty());
    }
}

}  // namespace
}  // namespace vossmer::compositor
