// Mesh generators: the cube, appended cubes and the UV sphere, and the
// 16-bit limit they keep.
#include <vossmer-3d/mesh.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace vossmer::v3d {
namespace {

// Winding of triangle (a, b, c) seen from a point far out along `outward`:
// positive when counter-clockwise.
float winding(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    // The sign of the triangle's normal (b − a) × (c − a) along outward. For a = (0,0,0), b =
    // (1,0,0), c = (0,1,0) and outward (0,0,1) the cross product is (0,0,1), giving +1, which
    // means counter-clockwise.
    return dot(cross(b - a, c - a), outward);
}

TEST(Mesh, CubeCornersColoursAndOutwardCounterClockwiseWinding) {
    const Mesh m = cube();
    ASSERT_EQ(m.vertices.size(), 8u);
    ASSERT_EQ(m.indices.size(), 36u);
    EXPECT_EQ(m.vertices[0], (Vertex3d{{-0.5f, -0.5f, -0.5f}, {0, 0, 0}}));
    EXPECT_EQ(m.vertices[5], (Vertex3d{{0.5f, -0.5f, 0.5f}, {1, 0, 1}}));
    EXPECT_EQ(m.vertices[6], (Vertex3d{{0.5f, 0.5f, 0.5f}, {1, 1, 1}}));
    // The capacity check expects cube() to allocate exactly 8 vertices, with no spare room.
    EXPECT_EQ(m.vertices.capacity(), 8u);
    for (std::size_t t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        const Vec3 a = m.vertices[m.indices[3 * t]].pos;
        const Vec3 b = m.vertices[m.indices[3 * t + 1]].pos;
        const Vec3 c = m.vertices[m.indices[3 * t + 2]].pos;
        // The cube is centred on the origin, so each face triangle's centroid points outward and
        // can stand in for the outward direction.
        const Vec3 centre = (1.0f / 3.0f) * (a + b + c);
        EXPECT_GT(winding(a, b, c, centre), 0.0f);
    }
}

TEST(Mesh, PushCubeAppendsWithTheBaseAndNoDivide) {
    std::vector<Vertex3d> v;
    std::vector<std::uint16_t> i;
    // Under the identity, the positions must match cube(), but every colour is the one passed in.
    ASSERT_TRUE(push_cube(v, i, Mat4::identity(), {1, 1, 1}));
    const Mesh unit = cube();
    ASSERT_EQ(v.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(v[k].pos, unit.vertices[k].pos);
        EXPECT_EQ(v[k].color, (Vec3{1, 1, 1}));
    }
    EXPECT_EQ(i, unit.indices);

    Mat4 m = Mat4::identity();
    m.at(0, 3) = 10.0f;  // translate x
    m.at(3, 3) = 2.0f;   // w 2: kept, not divided by
    m.at(3, 0) = 5.0f;
    ASSERT_TRUE(push_cube(v, i, m, {0, 0, 1}));
    ASSERT_EQ(v.size(), 16u);
    ASSERT_EQ(i.size(), 72u);
    // Vertex 0 at (-0.5, -0.5, -0.5) moves to x = -0.5 + 10 = 9.5. Row 3 would give w = 5 × -0.5 +
    // 2 = -0.5, and dividing by it would flip the sign, so 9.5 shows that w is ignored.
    EXPECT_EQ(v[8].pos, (Vec3{9.5f, -0.5f, -0.5f}));
    for (std::size_t k = 0; k < 36; ++k)
        EXPECT_EQ(i[36 + k], unit.indices[k] + 8);
}

TEST(Mesh, PushCubeRefusesPast65536Vertices) {
    struct Row {
        std::size_t before;
        bool accepted;
    };
    // 65528 + 8 = 65536 vertices still fits in 16-bit indices; 65529 + 8 = 65537 does not. A
    // refusal must leave both vectors unchanged.
    for (Row row : {Row{65528, true}, Row{65529, false}, Row{65536, false}}) {
        SCOPED_TRACE(row.before);
        std::vector<Vertex3d> v(row.before);
        std::vector<std::uint16_t> i{1, 2, 3};
        EXPECT_EQ(push_cube(v, i, Mat4::identity(), {}), row.accepted);
        EXPECT_EQ(v.size(), row.accepted ? row.before + 8 : row.before);
        EXPECT_EQ(i.size(), row.accepted ? 39u : 3u);
        if (row.accepted) {
            // cube()'s last index is 2, so it lands at 65528 + 2 = 65530.
            EXPECT_EQ(i.back(), static_cast<std::uint16_t>(65528 + 2));
        }
    }
}

TEST(Mesh, SphereCountsAreClampedAndSized) {
    struct Row {
        std::uint32_t stacks, slices;
        std::size_t positions, indices;
    };
    const Row rows[] = {
        {0, 0, 12, 36}, {2, 3, 12, 36}, {1, 2, 12, 36}, {3, 4, 20, 72}, {16, 32, 17 * 33, 16 * 32 * 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.stacks << "×" << row.slices);
        auto s = uv_sphere(row.stacks, row.slices);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->positions.size(), row.positions);
        EXPECT_EQ(s->indices.size(), row.indices);
        EXPECT_EQ(s->positions.capacity(), row.positions);
        EXPECT_EQ(s->indices.capacity(), row.indices);
        for (std::uint16_t i : s->indices)
            ASSERT_LT(i, row.positions);
    }
}

TEST(Mesh, SpherePolesAndClockwiseWinding) {
    auto s = uv_sphere(3, 4);
    ASSERT_TRUE(s);
    // For 3 × 4 there are 4 rings of 5 positions. Positions 0 to 4 are the north pole at y = 1,
    // and positions 15 to 19 are the south pole at y = -1.
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(s->positions[k].x, 0.0f, 1e-6f);
        EXPECT_NEAR(s->positions[k].y, 1.0f, 1e-6f);
        EXPECT_NEAR(s->positions[15 + k].y, -1.0f, 1e-6f);
        EXPECT_NEAR(s->positions[15 + k].z, 0.0f, 1e-6f);
    }
    for (Vec3 p : s->positions)
        EXPECT_NEAR(length(p), 1.0f, 1e-6f);
    // Every triangle with area winds clockwise seen from outside.
    for (std::size_t t = 0; t < s->indices.size(); t += 3) {
        const Vec3 a = s->positions[s->indices[t]];
        const Vec3 b = s->positions[s->indices[t + 1]];
        const Vec3 c = s->positions[s->indices[t + 2]];
        // Triangles touching a pole can collapse to zero area and have no winding, so they are
        // skipped.
        if (length(cross(b - a, c - a)) < 1e-6f) continue;  // at a pole
        // Only the sign matters here, so a + b + c serves as the outward direction without
        // dividing by 3.
        EXPECT_LT(winding(a, b, c, a + b + c), 0.0f) << t;
    }
}

TEST(Mesh, SphereRefusesMoreThan65536Positions) {
    struct Row {
        std::uint32_t stacks, slices;
        bool accepted;
    };
    // (255 + 1) × (255 + 1) = 65536 passes and 257 × 256 = 65792 fails. With 0 slices clamped to
    // 3, 16384 × 4 = 65536 passes and 16385 × 4 fails. The maximum values must fail rather than
    // overflow into a small count.
    const Row rows[] = {{255, 255, true},
                        {256, 255, false},
                        {16383, 0, true},
                        {16384, 0, false},
                        {4294967295u, 4294967295u, false},
                        {1, 4294967295u, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.stacks << "×" << row.slices);
        auto s = uv_sphere(row.stacks, row.slices);
        EXPECT_EQ(s.has_value(), row.accepted);
        if (!s) {
            EXPECT_EQ(s.error(), Error3d::TooManyVertices);
        }
    }
}

TEST(Mesh, VerticesSerialiseTo24BytesAndPositionsTakeTheirShade) {
    std::vector<std::uint8_t> bytes;
    for (const Vertex3d& v : cube().vertices)
        v.write_to(bytes);
    // Each vertex is 6 floats, or 24 bytes, so the cube's 8 vertices make 192 bytes.
    ASSERT_EQ(bytes.size(), 192u);
    float f[6];
    std::memcpy(f, bytes.data() + 24, sizeof f);  // vertex 1
    EXPECT_EQ((Vec3{f[0], f[1], f[2]}), (Vec3{0.5f, -0.5f, -0.5f}));
    EXPECT_EQ((Vec3{f[3], f[4], f[5]}), (Vec3{1, 0, 0}));

    const Vec3 points[] = {{0, 1, 0}, {-0.5f, 0.25f, 0}};
    const std::vector<Vertex3d> v = vertices_from_positions(points);
    ASSERT_EQ(v.size(), 2u);
    // The colour is the position plus 0.5 in each component: (0, 1, 0) becomes (0.5, 1.5, 0.5),
    // and (-0.5, 0.25, 0) becomes (0, 0.75, 0.5).
    EXPECT_EQ(v[0], (Vertex3d{{0, 1, 0}, {0.5f, 1.5f, 0.5f}}));
    EXPECT_EQ(v[1], (Vertex3d{{-0.5f, 0.25f, 0}, {0, 0.75f, 0.5f}}));
}

}  // namespace
}  // namespace vossmer::v3d
