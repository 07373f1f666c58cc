/*
 * Packs per-frame scene and entity data into fixed-size float blocks at fixed byte offsets for the
 * shaders. Writer addresses a UniformBlock's float words by byte offset divided by four, so every
 * offset used here is a multiple of 16. pack_scene_uniform writes a header of camera, grid, look
 * and scroll values, then a table of kMaxLights light records. pack_entity_uniform writes a count,
 * then one record per entity. Lights and entities past the table sizes are dropped.
 */
#include "vossmer-3d/uniforms.hpp"

#include <algorithm>
#include <cstdint>

namespace vossmer::v3d {

namespace {

constexpr float kBrickSize = 8.0f;

// Writes 32-bit floats into a block from a byte offset on.
template <std::size_t Bytes>
class Writer {
  public:
    explicit Writer(UniformBlock<Bytes>& block) : block_(block) {}

    void vec4(std::size_t offset, float x, float y, float z, float w) {
        // Byte offset to word index, so offset 64 is word 16. Nothing checks bounds, so offset
        // plus 16 bytes must stay inside the block.
        float* p = &block_.words[offset / 4];
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = w;
    }
    void vec4(std::size_t offset, Vec3 v, float w) { vec4(offset, v.x, v.y, v.z, w); }
    void vec4(std::size_t offset, UVec3 v, float w) {
        vec4(offset, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), w);
    }
    void vec4(std::size_t offset, Rgb c, float w) {
        // Channels 0–255 become 0–1: 255 gives 1.0 and 51 gives 0.2.
        vec4(offset, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, w);
    }
    void mat4(std::size_t offset, const Mat4& m) {
        std::copy(m.m.begin(), m.m.end(), &block_.words[offset / 4]);
    }

  private:
    UniformBlock<Bytes>& block_;
};

// s floor-modulo n, in [0, n); 0 when n is 0.
float floor_mod(std::int32_t s, std::uint32_t n) {
    if (n == 0) return 0.0f;
    // Widened to 64 bits so a negative s is not converted to unsigned. C++ % keeps the sign of s,
    // so -3 % 8 is -3, and adding n gives 5.
    const std::int64_t m = static_cast<std::int64_t>(s) % static_cast<std::int64_t>(n);
    return static_cast<float>(m < 0 ? m + n : m);
}

float flag(bool on) {
    return on ? 1.0f : 0.0f;
}

}  // namespace

SceneUniform pack_scene_uniform(const SceneInputs& in) {
    const VoxelLook& look = in.look;
    const Mat4 vp = in.camera.view_proj(in.aspect);
    // Unit sun direction. The 1e-6 floor keeps a zero vector from dividing by zero; the result is
    // then the zero vector.
    const Vec3 sun = (1.0f / max_of(length(look.sun_dir), 1e-6f)) * look.sun_dir;
    const std::size_t n_lights = std::min(in.lights.size(), kMaxLights);

    SceneUniform u;
    Writer w(u);
    w.mat4(0, inverse(vp));
    w.vec4(64, in.camera.eye, 0.0f);
    w.vec4(80, in.grid_dim, kBrickSize);
    w.vec4(96, sun, max_of(look.god_rays, 0.0f));
    w.vec4(112, in.cdim, max_of(look.roughness, 0.0f));
    w.vec4(128, in.atlas, max_of(look.roughness_freq, 0.0f));
    w.vec4(144, look.sky_zenith, max_of(look.fog_density, 0.0f));
    w.vec4(160, look.sky_horizon, clamp_of(look.bevel, 0.0f, 1.0f));
    w.mat4(176, vp);
    w.vec4(240, floor_mod(in.scroll.x, in.cdim.x), floor_mod(in.scroll.y, in.cdim.y),
           floor_mod(in.scroll.z, in.cdim.z), flag(look.debug_normals));
    w.vec4(256, static_cast<float>(n_lights), flag(look.shadows), flag(look.material_silhouette),
           clamp_of(look.ao_strength, 0.0f, 1.0f));
    // Light i starts at byte 272 + 32·i, so light 2 starts at 336. Unused entries get position 0
    // with range 1 and a zero colour.
    for (std::size_t i = 0; i < kMaxLights; ++i) {
        const std::size_t at = 272 + 32 * i;
        if (i < n_lights) {
            const PointLight& l = in.lights[i];
            w.vec4(at, l.pos, l.range);
            w.vec4(at + 16, l.color, max_of(l.radius, 0.0f));
        } else {
            w.vec4(at, 0, 0, 0, 1);
            w.vec4(at + 16, 0, 0, 0, 0);
        }
    }
    return u;
}

EntityUniform pack_entity_uniform(std::span<const Entity> entities) {
    const std::size_t n = std::min(entities.size(), kMaxEntities);
    EntityUniform u;
    Writer w(u);
    w.vec4(0, static_cast<float>(n), 0, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Entity& e = entities[i];
        // Records are 48 bytes each after the 16-byte count, so entity 1 starts at byte 64. Slots
        // past n are not written here.
        const std::size_t at = 16 + 48 * i;
        w.vec4(at, e.pos, 0.0f);
        w.vec4(at + 16, e.half, 0.0f);
        w.vec4(at + 32, e.color, 0.0f);
    }
    return u;
}

}  // namespace vossmer::v3d
