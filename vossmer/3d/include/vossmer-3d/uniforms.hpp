#pragma once
// The bytes of the voxel renderer's scene and entity blocks, packed on
// the CPU from plain inputs; the renderer only fills the inputs and writes the
// result. Every member is a 32-bit float and vectors take 16 bytes, so a block
// is an array of floats whose index is the byte offset divided by 4.

#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/voxel_scene.hpp>

#include <array>
#include <cstddef>
#include <span>

namespace vossmer::v3d {

inline constexpr std::size_t kMaxLights = 4;
inline constexpr std::size_t kMaxEntities = 64;

// A std140 block of `Bytes` bytes, ready to write into its buffer.
template <std::size_t Bytes>
struct UniformBlock {
    static_assert(Bytes % 16 == 0);
    std::array<float, Bytes / 4> words{};

    // The float at a byte offset (a multiple of 4).
    float at(std::size_t offset) const { return words[offset / 4]; }
    std::span<const std::byte, Bytes> bytes() const { return std::as_bytes(std::span(words)); }

    bool operator==(const UniformBlock&) const = default;
};

using SceneUniform = UniformBlock<400>;
using EntityUniform = UniformBlock<16 + 48 * kMaxEntities>;

// Everything the scene block is made of.
struct SceneInputs {
    Camera3d camera;
    float aspect = 1.0f;  // target width / height
    UVec3 grid_dim;       // voxels
    UVec3 cdim;           // coarse cells (bricks) per axis
    UVec3 atlas;          // brick-pool slots per axis
    IVec3 scroll;         // window origin in bricks
    VoxelLook look;
    std::span<const PointLight> lights;
};

// The scene block: inverse view-projection, eye, grid and coarse sizes (w of
// `grid_dim` the brick size 8), the sun direction divided by max(length, 1e-6),
// sky colours / 255, view-projection, scroll floor-modulo cdim per axis (0 where
// cdim is 0), and the first four lights; a missing light is (0, 0, 0, 1),
// (0, 0, 0, 0). Scalar settings are clamped as the shader expects: god rays,
// roughness, its frequency, fog and light radii at least 0, bevel and ambient
// occlusion within [0, 1] (NaN as the lower bound).
SceneUniform pack_scene_uniform(const SceneInputs& in);

// The entity block: the count min(n, 64) as a float, then 48-byte records at
// 16 + 48·i of centre, half extents and colour / 255 (w 0 each); zero after.
EntityUniform pack_entity_uniform(std::span<const Entity> entities);

}  // namespace vossmer::v3d
