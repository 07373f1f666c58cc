#pragma once
// What the voxel renderer draws besides the voxels: boxes, point lights, and the
// look settings that shade the whole scene. Plain values written by the owner
// before drawing.

#include <vossmer-3d/math.hpp>
#include <vossmer-3d/rgb.hpp>

namespace vossmer::v3d {

// A box drawn over the voxels, in voxel units: centre, half extents, colour.
struct Entity {
    Vec3 pos;
    Vec3 half;
    Rgb color;
    bool operator==(const Entity&) const = default;
};

// A light in voxel space; it fades to nothing at `range`, and `radius` is its
// disc for soft shadows (0: hard shadows).
struct PointLight {
    Vec3 pos;
    Vec3 color;  // RGB intensity
    float range = 0;
    float radius = 0;
    bool operator==(const PointLight&) const = default;
};

// The renderer's look; the defaults are a new renderer's.
struct VoxelLook {
    float fog_density = 0.0f;  // 0 turns fog, sky and god rays off
    float god_rays = 0.0f;
    Rgb sky_zenith{70, 120, 200};
    Rgb sky_horizon{188, 208, 230};
    Vec3 sun_dir{0.42678960f, 0.85357920f, 0.29875272f};  // towards the sun: (0.5, 1.0, 0.35) normalised
    float roughness = 0.0f;                               // global bump amplitude
    float roughness_freq = 1.6f;
    float bevel = 0.0f;        // sub-voxel bevel, 0..1
    float ao_strength = 1.0f;  // ambient occlusion, 0..1
    bool shadows = true;       // point lights cast shadows
    bool debug_normals = false;
    bool material_silhouette = false;

    bool operator==(const VoxelLook&) const = default;
};

}  // namespace vossmer::v3d
