#pragma once
// Scripted camera flights: timed camera poses eased into one another.

#include <vossmer-3d/camera.hpp>

#include <vector>

namespace vossmer::v3d {

struct CameraKey {
    float time = 0;  // when the pose is reached, in the caller's unit
    Vec3 eye;
    Vec3 target;
    float fov_y = 0;  // radians
    bool operator==(const CameraKey&) const = default;
};

struct CameraTrack {
    std::vector<CameraKey> keys;  // ascending by time

    // Sorts the keys by time (stable, under the IEEE total order: NaNs of
    // either sign at the ends).
    static CameraTrack create(std::vector<CameraKey> keys);

    // The camera at time t: the default pose (eye (2.5, 2, 3.5) on the origin,
    // 60°) without keys; the end poses held before the first and after the
    // last key; otherwise the segment around t eased with smoothstep, so the
    // camera rests at every key. Up (0, 1, 0), near 0.1, far 5000.
    Camera3d sample(float t) const;
};

}  // namespace vossmer::v3d
