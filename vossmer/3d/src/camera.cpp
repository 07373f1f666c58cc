/*
 * Builds cameras from yaw and pitch, either orbiting a target or flying from an eye. `view_proj`
 * turns a camera into a look-at view matrix followed by a perspective projection that maps view
 * depth −near to 0 and −far to 1.
 */
#include "vossmer-3d/camera.hpp"

#include <cmath>

namespace vossmer::v3d {

namespace {

// The unit view direction of a yaw and a pitch, after the pitch clamp.
Vec3 direction(float yaw, float pitch) {
    // Yaw 0 and pitch 0 give (0, 0, 1); yaw π/2 gives (1, 0, 0).
    const float p = clamp_of(pitch, -kMaxPitch, kMaxPitch);
    const float cp = std::cos(p);
    return {std::sin(yaw) * cp, std::sin(p), std::cos(yaw) * cp};
}

}  // namespace

Camera3d Camera3d::orbit(Vec3 target, float yaw, float pitch, float distance) {
    Camera3d c;
    // The eye sits `distance` along the direction, so the orbit camera looks back along its
    // opposite.
    c.eye = target + distance * direction(yaw, pitch);
    c.target = target;
    return c;
}

Camera3d Camera3d::fly(Vec3 eye, float yaw, float pitch) {
    Camera3d c;
    c.eye = eye;
    c.target = eye + direction(yaw, pitch);
    return c;
}

Mat4 Camera3d::view_proj(float aspect) const {
    const Vec3 f = normalize(target - eye);
    const Vec3 s = normalize(cross(f, up));
    const Vec3 u = cross(s, f);

    Mat4 v = Mat4::identity();
    const Vec3 rows[3] = {s, u, -1.0f * f};
    for (int r = 0; r < 3; ++r) {
        v.at(r, 0) = rows[r].x;
        v.at(r, 1) = rows[r].y;
        v.at(r, 2) = rows[r].z;
        v.at(r, 3) = -dot(rows[r], eye);
    }

    const float g = 1.0f / std::tan(fov_y / 2.0f);
    // Aspect is floored at 1e-4 so that g / a never divides by zero or a negative value.
    const float a = max_of(aspect, 1e-4f);
    Mat4 p;
    p.at(0, 0) = g / a;
    p.at(1, 1) = g;
    p.at(2, 2) = far / (near - far);
    p.at(2, 3) = near * far / (near - far);
    p.at(3, 2) = -1.0f;
    return p * v;
}

}  // namespace vossmer::v3d
