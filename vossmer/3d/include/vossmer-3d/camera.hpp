#pragma once
// The perspective camera of the 3D renderers: an orbit around a target or a
// free-flying eye, turned into one view-projection matrix. World space is
// right-handed with +y up. A camera is a plain value rebuilt every frame.

#include <vossmer-3d/math.hpp>

namespace vossmer::v3d {

// Pitch is kept this far from the poles (π/2 − 0.01), where `up` would be
// parallel to the view direction.
inline constexpr float kMaxPitch = 1.5607964f;

struct Camera3d {
    Vec3 eye;
    Vec3 target;
    Vec3 up{0.0f, 1.0f, 0.0f};
    float fov_y = 1.0471976f;  // vertical field of view, radians (60°)
    float near = 0.1f;
    float far = 5000.0f;

    // On a sphere of `distance` around `target`: yaw about +y, pitch above the
    // horizontal plane, clamped to ±kMaxPitch (NaN as −kMaxPitch). Yaw 0 and
    // pitch 0 put the eye on +z of the target, looking towards −z.
    static Camera3d orbit(Vec3 target, float yaw, float pitch, float distance);
    // At `eye`, looking along yaw and pitch (clamped as in `orbit`); the target
    // is one unit ahead.
    static Camera3d fly(Vec3 eye, float yaw, float pitch);

    // P × V, column-major: the right-handed look-at view and a perspective that
    // maps depth `near` to 0 and `far` to 1. The aspect (width / height) is taken
    // as at least 1e-4, so 0 or NaN stays finite.
    Mat4 view_proj(float aspect) const;

    bool operator==(const Camera3d&) const = default;
};

}  // namespace vossmer::v3d
