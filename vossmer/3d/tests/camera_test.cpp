/*
 * Checks how Camera3d builds its poses and matrices. Orbit places the eye on a sphere around the
 * target with pitch clamped to ±kMaxPitch, fly keeps a unit-length look vector, and view_proj maps
 * the near and far planes to depth 0 and 1 with a clamped aspect. The Mat4 tests check inverse on
 * an affine matrix and its use for building camera rays. They also check that singular or NaN
 * input yields the zero matrix.
 */
#include <vossmer-3d/camera.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vossmer::v3d {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The clip-space position of a world point, divided by w.
Vec3 project(const Mat4& vp, Vec3 p) {
    const Vec4 c = vp * Vec4{p.x, p.y, p.z, 1.0f};
    // The perspective divide turns the homogeneous clip position into normalised device
    // coordinates.
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}

TEST(Camera3d, Defaults) {
    const Camera3d c = Camera3d::orbit({}, 0, 0, 1);
    EXPECT_EQ(c.up, (Vec3{0, 1, 0}));
    // π/3, a 60° vertical field of view, which matches the 30° half angle used below.
    EXPECT_EQ(c.fov_y, 1.0471976f);
    EXPECT_EQ(c.near, 0.1f);
    EXPECT_EQ(c.far, 5000.0f);
}

TEST(Camera3d, OrbitPlacesTheEye) {
    struct Case {
        const char* name;
        Vec3 target;
        float yaw, pitch, distance;
        Vec3 eye;
    };
    // With pitch clamped, the eye's height is d·sin(kMaxPitch) and its horizontal distance
    // d·cos(kMaxPitch).
    const float top = std::sin(kMaxPitch) * 10, rim = std::cos(kMaxPitch) * 10;
    // The cases fit eye = target + d·(sin yaw·cos pitch, sin pitch, cos yaw·cos pitch). For yaw π,
    // target (1, 2, 3) and d 4, z is 3 − 4 = −1.
    const Case cases[] = {
        {"yaw 0 on +z", {}, 0, 0, 10, {0, 0, 10}},
        {"yaw π/2 on +x", {}, kPi / 2, 0, 10, {10, 0, 0}},
        {"around a target", {1, 2, 3}, kPi, 0, 4, {1, 2, -1}},
        {"pitch 2 clamped", {}, 0, 2.0f, 10, {0, top, rim}},
        {"pitch -3 clamped", {}, 0, -3.0f, 10, {0, -top, rim}},
        {"pitch NaN taken as the lower bound", {}, 0, NAN, 10, {0, -top, rim}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Camera3d cam = Camera3d::orbit(c.target, c.yaw, c.pitch, c.distance);
        expect_near(cam.eye, c.eye);
        EXPECT_EQ(cam.target, c.target);
    }
    // Clamping yields exactly the same camera as passing the bound itself.
    EXPECT_EQ(Camera3d::orbit({}, 0.3f, 2.0f, 5), Camera3d::orbit({}, 0.3f, kMaxPitch, 5));
    EXPECT_EQ(Camera3d::orbit({}, 0.3f, -3.0f, 5), Camera3d::orbit({}, 0.3f, -kMaxPitch, 5));
}

TEST(Camera3d, FlyKeepsTheTargetOneUnitAhead) {
    for (float yaw : {0.0f, 1.0f, -2.5f})
        for (float pitch : {0.0f, 0.7f, 5.0f}) {
            SCOPED_TRACE(testing::Message() << yaw << ", " << pitch);
            const Camera3d c = Camera3d::fly({3, -4, 5}, yaw, pitch);
            EXPECT_EQ(c.eye, (Vec3{3, -4, 5}));
            // Even pitch 5, past the clamp, leaves the target exactly one unit from the eye.
            EXPECT_NEAR(length(c.target - c.eye), 1.0f, 1e-6f);
        }
}

TEST(Camera3d, ViewProjMapsNearToZeroAndFarToOne) {
    const Camera3d c = Camera3d::orbit({}, 0, 0, 10);  // eye (0, 0, 10), looking towards −z
    const Mat4 vp = c.view_proj(16.0f / 9.0f);
    // Depth of a point at distance d in front of the eye.
    const auto depth = [](float d) { return 5000.0f / (5000.0f - 0.1f) * (1.0f - 0.1f / d); };
    struct Case {
        const char* name;
        Vec3 point;
        Vec3 ndc;
    };
    const Case cases[] = {
        {"near plane", {0, 0, 10 - 0.1f}, {0, 0, 0}},
        {"far plane", {0, 0, 10 - 5000.0f}, {0, 0, 1}},
        // At distance 10 the half height of the view is 10 tan 30°.
        {"top edge", {0, 10 * std::tan(kPi / 6), 0}, {0, 1, depth(10)}},
        {"right edge", {10 * std::tan(kPi / 6) * 16 / 9, 0, 0}, {1, 0, depth(10)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expect_near(project(vp, k.point), k.ndc, 2e-4f);
    }
    // A point behind the eye has negative w.
    EXPECT_LT((vp * Vec4{0, 0, 11, 1}).w, 0.0f);
}

TEST(Camera3d, AspectIsAtLeastATenThousandth) {
    const Camera3d c = Camera3d::orbit({}, 0.4f, 0.2f, 50);
    // Aspect 0 and NaN are both raised to 1e-4, so every entry of the matrix stays finite.
    const Mat4 zero = c.view_proj(0.0f);
    for (float v : zero.m)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(zero, c.view_proj(1e-4f));
    EXPECT_EQ(c.view_proj(NAN), c.view_proj(1e-4f));
}

TEST(Mat4, InverseOfAnAffineMatrix) {
    Mat4 m;  // scale (2, 4, 0.5) about the axes x ← y ← z ← x, then move by (1, 2, 3)
    m.at(0, 2) = 0.5f;
    m.at(1, 0) = 2;
    m.at(2, 1) = 4;
    m.at(0, 3) = 1;
    m.at(1, 3) = 2;
    m.at(2, 3) = 3;
    m.at(3, 3) = 1;
    EXPECT_EQ(inverse(m) * m, Mat4::identity());
    EXPECT_EQ(m * inverse(m), Mat4::identity());
}

TEST(Mat4, InverseViewProjectionBuildsCameraRays) {
    // What the renderer does with the inverse: unproject a pixel at depth 0 and
    // at depth 1; both points lie on the ray from the eye through the pixel.
    const Camera3d cam = Camera3d::orbit({120, 24, 120}, 0.7f, 0.5f, 300);
    const Mat4 inv = inverse(cam.view_proj(1.5f));
    const auto unproject = [&](float x, float y, float z) {
        const Vec4 p = inv * Vec4{x, y, z, 1};
        return Vec3{p.x / p.w, p.y / p.w, p.z / p.w};
    };
    const Vec3 forward = normalize(cam.target - cam.eye);
    // Depth 0 unprojects to the near plane, 0.1 along the view direction from the eye.
    expect_near(unproject(0, 0, 0), cam.eye + 0.1f * forward, 1e-3f);
    const Vec3 far_centre = unproject(0, 0, 1) - cam.eye;
    EXPECT_NEAR(length(far_centre), 5000.0f, 25.0f);  // depth 1 is where float depth is coarsest
    expect_near(normalize(far_centre), forward, 1e-4f);
    for (float x : {-1.0f, 0.5f})
        for (float y : {-0.25f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const Vec3 near_dir = normalize(unproject(x, y, 0) - cam.eye);
            const Vec3 far_dir = normalize(unproject(x, y, 1) - cam.eye);
            // For corner and off-centre pixels, the near and far points lie along the same
            // direction from the eye.
            expect_near(near_dir, far_dir, 1e-3f);
        }
}

TEST(Mat4, SingularInverseIsZero) {
    Mat4 flat = Mat4::identity();
    flat.at(2, 2) = 0;
    // A zero on the diagonal makes the matrix singular, and inverse then returns all zeros; a NaN
    // entry does the same.
    EXPECT_EQ(inverse(flat), Mat4{});
    Mat4 nan = Mat4::identity();
    nan.at(0, 3) = NAN;
    EXPECT_EQ(inverse(nan), Mat4{});
    EXPECT_EQ(inverse(Mat4::identity()), Mat4::identity());
}

}  // namespace
}  // namespace vossmer::v3d
