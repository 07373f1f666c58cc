/*
 * Checks how creatures made of SDF primitives are bounded and packed into one CreatureUniform,
 * addressed by byte offset. The uniform starts with a vec4 holding the packed creature count. From
 * byte 16 come 40 headers of 48 bytes (centre and radius, primitive range with yaw, position),
 * then 640 primitive records of 64 bytes from byte 1936 = 16 + 48·40; 1936 + 64·640 gives the
 * 42896-byte size. pack_sers fills these in input order within both budgets and leaves everything
 * else zero.
 */
#include <vossmer-3d/creature.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vossmer::v3d {
namespace {

using F4 = std::array<float, 4>;

F4 vec4_at(const CreatureUniform& u, std::size_t offset) {
    // u.at takes a byte offset, and a vec4's floats sit 4 bytes apart.
    return {u.at(offset), u.at(offset + 4), u.at(offset + 8), u.at(offset + 12)};
}

std::size_t header(std::size_t i) {
    return 16 + 48 * i;
}
std::size_t prim(std::size_t k) {
    return 1936 + 64 * k;
}

// A creature of n spheres; sphere k is centred at (k, 0, 0) with radius 1.
SdfSer spheres(std::size_t n, Vec3 pos = {}) {
    SdfSer s;
    s.pos = pos;
    for (std::size_t k = 0; k < n; ++k)
        s.prims.push_back(
            {{float(k), 0, 0}, 1, {float(k), 0, 0}, 0, {0.5f, 0.5f, 0.5f}, 0.2f, PrimKind::Sphere});
    return s;
}

// The shader's voxel-to-local transform, to check the header from the other side.
Vec3 ser_local(Vec3 p, Vec3 pos, float yaw) {
    const Vec3 d = p - pos;
    // Subtracts the creature's position, then rotates by yaw about the y axis.
    return {std::cos(yaw) * d.x - std::sin(yaw) * d.z, d.y, std::sin(yaw) * d.x + std::cos(yaw) * d.z};
}

TEST(SdfSer, Bound) {
    struct Case {
        const char* name;
        std::vector<SerPrim> prims;
        Bound bound;
    };
    const Case cases[] = {
        {"no primitives", {}, {{0, 0, 0}, 0}},
        {"one sphere",
         {{{1, 2, 3}, 1, {1, 2, 3}, 0, {}, 0, PrimKind::Sphere}},
         {{1, 2, 3}, std::sqrt(3.0f) + 1}},
        // Box (−2, −2, −2)–(2, 2, 2) from the ellipsoid; radius √12 + blend 0.5 + 1.
        {"ellipsoid and blend",
         {{{0, 0, 0}, 9, {2, 2, 2}, 9, {}, 0.5f, PrimKind::Ellipsoid}},
         {{0, 0, 0}, std::sqrt(12.0f) + 1.5f}},
        // A capsule from x 0 to 4 widened by max(ra, rb) = 2, and a sphere decal
        // whose unused end b still counts.
        // Box (−2, −2, −2)–(6, 6.5, 2).
        {"capsule and decal",
         {{{0, 0, 0}, 1, {4, 0, 0}, 2, {}, 0.1f, PrimKind::Capsule},
          {{0, 0, 0}, 0.5f, {0, 6, 0}, -1, {}, 0.3f, PrimKind::SphereDecal}},
         {{2, 2.25f, 0}, std::sqrt(8.0f * 8 + 8.5f * 8.5f + 4 * 4) / 2 + 0.3f + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdfSer s;
        s.prims = c.prims;
        const Bound b = s.bound();
        EXPECT_NEAR(b.centre.x, c.bound.centre.x, 1e-5f);
        EXPECT_NEAR(b.centre.y, c.bound.centre.y, 1e-5f);
        EXPECT_NEAR(b.centre.z, c.bound.centre.z, 1e-5f);
        EXPECT_NEAR(b.radius, c.bound.radius, 1e-5f);
    }
}

TEST(PackSers, CreatureAndPrimitiveBudgets) {
    struct Case {
        const char* name;
        std::vector<std::size_t> prim_counts;
        float sers;
        std::vector<F4> ranges;  // rango of each packed header
    };
    const Case cases[] = {
        {"none", {}, 0, {}},
        {"600 then 50: only the first", {600, 50}, 1, {{0, 600, 0, 0}}},
        {"700: its first 640", {700}, 1, {{0, 640, 0, 0}}},
        {"600, 40, then 1: the budget is full", {600, 40, 1}, 2, {{0, 600, 0, 0}, {600, 40, 0, 0}}},
        {"empty creatures still pack", {0, 3, 0}, 3, {{0, 0, 0, 0}, {0, 3, 0, 0}, {3, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SdfSer> sers;
        for (std::size_t n : c.prim_counts)
            sers.push_back(spheres(n));
        const CreatureUniform u = pack_sers(sers);
        // The first vec4 holds the number of packed creatures.
        EXPECT_EQ(vec4_at(u, 0), (F4{c.sers, 0, 0, 0}));
        float prims = 0;
        for (std::size_t i = 0; i < c.ranges.size(); ++i) {
            // The second vec4 of each header is (first primitive, count, yaw, 0); yaw is 0 for
            // these spheres.
            EXPECT_EQ(vec4_at(u, header(i) + 16), c.ranges[i]) << "header " << i;
            prims += c.ranges[i][1];
        }
        // Everything past the last packed header and primitive is zero.
        for (std::size_t k = header(c.ranges.size()) / 4; k < prim(0) / 4; ++k)
            ASSERT_EQ(u.words[k], 0.0f) << "byte " << 4 * k;
        for (std::size_t k = prim(static_cast<std::size_t>(prims)) / 4; k < u.words.size(); ++k)
            ASSERT_EQ(u.words[k], 0.0f) << "byte " << 4 * k;
    }
    // No creatures give a uniform equal to a value-initialised one.
    EXPECT_EQ(pack_sers({}), CreatureUniform{});
}

TEST(PackSers, FortyOneCreaturesPackForty) {
    std::vector<SdfSer> sers;
    for (int i = 0; i < 41; ++i)
        sers.push_back(spheres(2, {float(i), 0, 0}));
    const CreatureUniform u = pack_sers(sers);
    EXPECT_EQ(sizeof(CreatureUniform), 42896u);
    EXPECT_EQ(u.at(0), 40.0f);
    // Creature 39 starts at primitive 2·39 = 78 and its position x is 39. Primitive 79 is its
    // second sphere at (1, 0, 0) with radius 1; primitive 80 was never written.
    EXPECT_EQ(vec4_at(u, header(39) + 16), (F4{78, 2, 0, 0}));
    EXPECT_EQ(vec4_at(u, header(39) + 32), (F4{39, 0, 0, 0}));
    EXPECT_EQ(vec4_at(u, prim(79)), (F4{1, 0, 0, 1}));
    EXPECT_EQ(vec4_at(u, prim(80)), (F4{0, 0, 0, 0}));
}

TEST(PackSers, PrimitiveRecords) {
    SdfSer s;
    s.prims = {
        {{1, 2, 3}, 4, {5, 6, 7}, 8, {0.1f, 0.2f, 0.3f}, 0.0f, PrimKind::Capsule},
        {{0, 0, 0}, 1, {0, 0, 0}, 0, {1, 1, 1}, 0.25f, PrimKind::CapsuleDecal},
        {{0, 0, 0}, 1, {0, 0, 0}, 0, {1, 1, 1}, -3.0f, PrimKind::Ellipsoid},
        {{0, 0, 0}, 1, {0, 0, 0}, 0, {1, 1, 1}, NAN, PrimKind::SphereDecal},
    };
    // Each record is (a, ra), (b, rb), then the colour with the kind stored as a float at byte 44,
    // then the blend at byte 48.
    const CreatureUniform u = pack_sers(std::span(&s, 1));
    EXPECT_EQ(vec4_at(u, prim(0)), (F4{1, 2, 3, 4}));
    EXPECT_EQ(vec4_at(u, prim(0) + 16), (F4{5, 6, 7, 8}));
    EXPECT_EQ(vec4_at(u, prim(0) + 32), (F4{0.1f, 0.2f, 0.3f, 1}));
    struct Case {
        std::size_t k;
        float kind, blend;
    };
    // The kind codes read back as Capsule 1, Ellipsoid 2, SphereDecal 3 and CapsuleDecal 4. A
    // blend of 0, a negative one or NaN is stored as 0.001, while 0.25 passes through.
    const Case cases[] = {{0, 1, 0.001f}, {1, 4, 0.25f}, {2, 2, 0.001f}, {3, 3, 0.001f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(u.at(prim(c.k) + 44), c.kind);
        EXPECT_EQ(vec4_at(u, prim(c.k) + 48), (F4{c.blend, 0, 0, 0}));
    }
}

TEST(PackSers, HeaderCentreIsInVoxelSpace) {
    for (float yaw : {0.0f, std::numbers::pi_v<float> / 2, -2.0f}) {
        SCOPED_TRACE(yaw);
        SdfSer s;
        s.prims = {{{3, 1, -2}, 0.5f, {3, 1, -2}, 0, {}, 0.1f, PrimKind::Sphere}};
        s.pos = {100, 20, 50};
        s.yaw = yaw;
        const CreatureUniform u = pack_sers(std::span(&s, 1));
        const Bound b = s.bound();
        const F4 c = vec4_at(u, header(0));
        // The header centre is in voxel space, so mapping it back with the creature's position and
        // yaw must give the bound's local centre.
        const Vec3 back = ser_local({c[0], c[1], c[2]}, s.pos, yaw);
        EXPECT_NEAR(back.x, b.centre.x, 1e-4f);
        EXPECT_NEAR(back.y, b.centre.y, 1e-4f);
        EXPECT_NEAR(back.z, b.centre.z, 1e-4f);
        EXPECT_EQ(c[3], b.radius);
        // yaw sits in the range vec4 and the position in the third vec4.
        EXPECT_EQ(vec4_at(u, header(0) + 16), (F4{0, 1, yaw, 0}));
        EXPECT_EQ(vec4_at(u, header(0) + 32), (F4{100, 20, 50, 0}));
    }
}

}  // namespace
}  // namespace vossmer::v3d
