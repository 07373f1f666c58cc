// Camera tracks: sorting, the held ends, and smoothstep between keys.
#include <vossmer-3d/camera_track.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace vossmer::v3d {
namespace {

// One number drives eye x, target y and fov, so a single value shows how all three are blended.
CameraKey key(float time, float x) {
    return {time, {x, 0, 0}, {0, x, 0}, x};
}

// up, near and far are not keyed, so every sample must carry their defaults.
void expect_pose(const Camera3d& c, Vec3 eye, Vec3 target, float fov) {
    EXPECT_EQ(c.eye, eye);
    EXPECT_EQ(c.target, target);
    EXPECT_EQ(c.fov_y, fov);
    EXPECT_EQ(c.up, (Vec3{0, 1, 0}));
    EXPECT_EQ(c.near, 0.1f);
    EXPECT_EQ(c.far, 5000.0f);
}

TEST(CameraTrack, EmptyTrackGivesTheDefaultPoseAtAnyTime) {
    const CameraTrack track = CameraTrack::create({});
    for (float t : {-1.0f, 0.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(t);
        // With no keys the track falls back to a fixed default pose, even for a NaN time.
        expect_pose(track.sample(t), {2.5f, 2.0f, 3.5f}, {0, 0, 0}, 1.0471976f);
    }
}

TEST(CameraTrack, SortsStablyUnderTheTotalOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CameraTrack track =
        CameraTrack::create({key(2, 20), key(0, 0), key(1, 10), key(-nan, -1), key(nan, 99), key(1, 11)});
    ASSERT_EQ(track.keys.size(), 6u);
    EXPECT_TRUE(std::isnan(track.keys[0].time) && std::signbit(track.keys[0].time));
    EXPECT_EQ(track.keys[1].eye.x, 0);
    EXPECT_EQ(track.keys[2].eye.x, 10);  // equal times keep their input order
    EXPECT_EQ(track.keys[3].eye.x, 11);
    EXPECT_EQ(track.keys[4].eye.x, 20);
    EXPECT_TRUE(std::isnan(track.keys[5].time) && !std::signbit(track.keys[5].time));

    const CameraTrack ordered = CameraTrack::create({key(2, 20), key(0, 0), key(1, 10)});
    for (float t : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(ordered.sample(t).fov_y, 10.0f * t);
    }
}

TEST(CameraTrack, SamplesEaseBetweenKeysAndHoldTheEnds) {
    const CameraTrack two = CameraTrack::create({key(0, 0), key(10, 8)});
    struct Row {
        float t;
        float s;  // eased fraction
    };
    // Smoothstep is 3u² − 2u³: at t 2.5, u = 0.25 gives 0.1875 − 0.03125 = 0.15625. Times before
    // the first key or after the last hold that key's value.
    const Row rows[] = {{-5, 0}, {0, 0}, {2.5f, 0.15625f}, {5, 0.5f}, {10, 1}, {1e6f, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        const Camera3d c = two.sample(row.t);
        EXPECT_FLOAT_EQ(c.eye.x, 8 * row.s);
        EXPECT_FLOAT_EQ(c.target.y, 8 * row.s);
        EXPECT_FLOAT_EQ(c.fov_y, 8 * row.s);
        EXPECT_EQ(c.up, (Vec3{0, 1, 0}));
    }

    const CameraTrack three = CameraTrack::create({key(0, 0), key(1, 5), key(3, 9)});
    // Sampling exactly at a middle key returns that key unchanged.
    expect_pose(three.sample(1), {5, 0, 0}, {0, 5, 0}, 5);

    // Two keys at time 1: the later one wins.
    const CameraTrack shared = CameraTrack::create({key(0, 0), key(1, 4), key(1, 6), key(2, 8)});
    expect_pose(shared.sample(1), {6, 0, 0}, {0, 6, 0}, 6);

    // A segment shorter than 1e-6 stays finite.
    const CameraTrack tiny = CameraTrack::create({key(0, 0), key(1e-9f, 2), key(1, 3)});
    const Camera3d c = tiny.sample(5e-10f);
    EXPECT_TRUE(std::isfinite(c.fov_y));
    EXPECT_GE(c.fov_y, 0.0f);
    EXPECT_LE(c.fov_y, 2.0f);

    const CameraTrack one = CameraTrack::create({key(3, 7)});
    for (float t : {0.0f, 3.0f, 9.0f})
        expect_pose(one.sample(t), {7, 0, 0}, {0, 7, 0}, 7);
}

}  // namespace
}  // namespace vossmer::v3d
