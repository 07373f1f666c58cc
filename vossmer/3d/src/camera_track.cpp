/*
 * Turns time-sorted camera keys into a Camera3d pose for any time: create sorts the keys once, and
 * sample clamps to the end keys outside their range and otherwise eases between the two keys
 * around the time.
 */
#include "vossmer-3d/camera_track.hpp"

#include <algorithm>
#include <compare>

namespace vossmer::v3d {

namespace {

Camera3d pose(Vec3 eye, Vec3 target, float fov_y) {
    return Camera3d{
        .eye = eye, .target = target, .up = {0.0f, 1.0f, 0.0f}, .fov_y = fov_y, .near = 0.1f, .far = 5000.0f};
}

Camera3d pose(const CameraKey& k) {
    return pose(k.eye, k.target, k.fov_y);
}

}  // namespace

CameraTrack CameraTrack::create(std::vector<CameraKey> keys) {
    // strong_order gives a total order even for NaN times, and the stable sort keeps keys with
    // equal times in their input order.
    std::ranges::stable_sort(
        keys, [](const CameraKey& a, const CameraKey& b) { return std::strong_order(a.time, b.time) < 0; });
    return CameraTrack{std::move(keys)};
}

Camera3d CameraTrack::sample(float t) const {
    const std::size_t n = keys.size();
    if (n == 0) return pose({2.5f, 2.0f, 3.5f}, {0.0f, 0.0f, 0.0f}, 1.0471976f);
    if (n == 1 || t <= keys.front().time) return pose(keys.front());
    if (t >= keys.back().time) return pose(keys.back());

    std::size_t c = 0;
    // Scans from the end for the last key at or before t; one exists because t is already past the
    // first key.
    for (std::size_t i = n; i-- > 0;)
        if (keys[i].time <= t) {
            c = i;
            break;
        }
    const std::size_t s0 = std::min(n - 2, c);
    const CameraKey& k0 = keys[s0];
    const CameraKey& k1 = keys[s0 + 1];
    const float u = clamp_of((t - k0.time) / max_of(k1.time - k0.time, 1e-6f), 0.0f, 1.0f);
    // Smoothstep easing: u = 0.25 gives s = 0.0625 × 2.5 = 0.15625, so motion starts and ends
    // slowly at each key.
    const float s = u * u * (3.0f - 2.0f * u);
    const auto mix = [s](Vec3 a, Vec3 b) { return (1.0f - s) * a + s * b; };
    return pose(mix(k0.eye, k1.eye), mix(k0.target, k1.target), k0.fov_y + (k1.fov_y - k0.fov_y) * s);
}

}  // namespace vossmer::v3d
