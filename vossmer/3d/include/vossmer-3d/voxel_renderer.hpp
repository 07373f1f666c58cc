#pragma once
// Draws a VoxelGrid on the GPU without meshing it. The grid is cut into bricks
// of 8 × 8 × 8 voxels; only occupied bricks are stored, each in one slot of a 3D
// texture atlas (the brick pool), and a coarse 3D indirection texture maps every
// brick cell of the grid to its slot (0 empty, slot + 1 resident). One
// full-screen triangle runs the ray marcher, which also draws boxes, point
// lights and creatures. The renderer keeps the pool in step with the grid
// through the grid's dirty box (`sync`), can slide its window over a larger
// world (`scroll_to`), and grows its pool when the bricks outnumber the slots.
// Every call runs on the thread that owns the device and queue.

#include <vossmer-3d/camera.hpp>
#include <vossmer-3d/creature.hpp>
#include <vossmer-3d/depth.hpp>
#include <vossmer-3d/error.hpp>
#include <vossmer-3d/math.hpp>
#include <vossmer-3d/viewport.hpp>
#include <vossmer-3d/voxel_grid.hpp>
#include <vossmer-3d/voxel_scene.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace vossmer::v3d {

inline constexpr std::uint32_t kBrick = 8;
inline constexpr std::size_t kBrickColorBytes = kBrick * kBrick * kBrick * 4;
inline constexpr std::size_t kBrickDetailBytes = kBrick * kBrick * kBrick * 2;

// The brick pool made for n occupied bricks: capacity n + n div 2 + 64 slots,
// s = max(1, ceil(cube root of capacity)) slots along x and y, z = ceil(capacity
// / s²) (at least 1) along z.
struct PoolSize {
    std::uint32_t capacity = 0;
    std::uint32_t s = 0;
    std::uint32_t z = 0;
    bool operator==(const PoolSize&) const = default;
};
PoolSize pool_size(std::uint32_t occupied);

// The pool depth (in slots) after one growth step: z + 8 while z < 18, else
// z + z div 2; never more than max_texture_dimension_3d / 8. Returns z when the
// pool cannot grow.
std::uint32_t grown_pool_depth(std::uint32_t z, std::uint32_t max_texture_dimension_3d);

struct BrickUsage {
    std::uint32_t resident = 0;  // non-zero indirection entries
    std::uint32_t cells = 0;     // cdim.x × cdim.y × cdim.z
    bool operator==(const BrickUsage&) const = default;
};

struct MemoryBytes {
    std::uint64_t pool = 0;   // resident bricks × 2048
    std::uint64_t dense = 0;  // width × height × depth × 4
    bool operator==(const MemoryBytes&) const = default;
};

class VoxelRenderer {
  public:
    // Creates every GPU object and uploads every occupied brick with its detail
    // (slots 0, 1, … in z, y, x brick order); the grid's dirty box is neither
    // read nor cleared. Refuses a grid with a zero dimension, a device whose
    // storage bindings cannot hold the creature block, and an indirection or
    // pool texture beyond the device's 3D texture size.
    [[nodiscard]] static std::expected<VoxelRenderer, Error3d> create(const gpu::Device& device,
                                                                      const gpu::Queue& queue,
                                                                      gpu::TextureFormat format,
                                                                      const VoxelGrid& grid);

    VoxelRenderer(VoxelRenderer&&) noexcept = default;
    VoxelRenderer& operator=(VoxelRenderer&&) noexcept = default;
    VoxelRenderer(const VoxelRenderer&) = delete;
    VoxelRenderer& operator=(const VoxelRenderer&) = delete;

    // Takes the grid's dirty box and brings the bricks it covers up to date:
    // newly occupied bricks get slots (the pool grows first when they outnumber
    // the free slots, up to the device's limit; a brick left without a slot
    // stays undrawn until a later sync), emptied bricks return theirs. Every
    // written brick carries its colour and detail (3,072 bytes). Then the
    // indirection: the sub-box of the dirty bricks, or all of it when the window
    // is scrolled. Returns the bytes written; 0 without a dirty box. A grid of
    // other dimensions stops the process.
    std::size_t sync(const gpu::Device& device, const gpu::Queue& queue, VoxelGrid& grid);

    // Writes the scene, entity and creature blocks whole (read-only storage
    // buffers in the shader, in std140 layout).
    void upload(const gpu::Queue& queue, float aspect, const Camera3d& camera);

    // One frame into the whole target: `render_in` over (0, 0, width, height).
    void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                const Camera3d& camera);

    // One frame into `viewport` of the target: aspect viewport width / height,
    // the depth buffer at the full target size, the viewport set to the
    // rectangle and the scissor clipped to the target. Records nothing (no
    // upload, no pass) for a zero-sized target, a viewport below one pixel on
    // either side or with a component that is not finite, or an empty scissor.
    void render_in(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                   const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                   Viewport viewport, const Camera3d& camera);

    // Pipeline, bind group 0 and the 3-vertex draw into a pass someone else
    // opened (with a Depth32Float attachment); the caller uploads.
    void draw(gpu::RenderPass& pass) const;

    // Moves the window so that its brick origin becomes origin / 8 (rounded
    // toward zero); the grid already holds the new window's voxels. Entering
    // bricks are written (the pool grows first when needed), leaving ones free
    // their slots, and the whole indirection is written. Returns the bytes
    // written, 0 when the brick origin is unchanged. A grid of other dimensions
    // stops the process.
    std::uint32_t scroll_to(const gpu::Device& device, const gpu::Queue& queue, IVec3 origin,
                            const VoxelGrid& grid);

    BrickUsage brick_usage() const;
    MemoryBytes memory_bytes() const;
    // Writes the whole `indirection` array into the indirection texture.
    void upload_indirection_full(const gpu::Queue& queue) const;

    // CPU state.
    std::vector<std::uint32_t> indirection;  // physical order, x + cdim.x × (y + cdim.y × z)
    std::vector<std::uint32_t> free_slots;   // a stack: the last is handed out next
    UVec3 grid_dim;
    UVec3 cdim;
    UVec3 atlas;  // slots along x, y, z
    IVec3 scroll;

    // Scene inputs, written by the owner before drawing.
    std::vector<Entity> entities;
    std::vector<SdfSer> sers;
    std::vector<PointLight> lights;
    VoxelLook look;

    // GPU objects, all of `device`.
    gpu::Device device;
    gpu::Texture pool;     // "vossmer-3d-voxel-pool": 8s × 8s × 8z, Rgba8Unorm
    gpu::Texture dpool;    // "vossmer-3d-voxel-dpool": 8s × 8s × 8z, Rg8Uint
    gpu::Texture indir;    // "vossmer-3d-voxel-indir": cdim, R32Uint
    gpu::Buffer ubuf;      // "vossmer-3d-voxel-ubuf": 400 bytes
    gpu::Buffer ubuf_ent;  // "vossmer-3d-voxel-ubuf-ent": 3088 bytes
    gpu::Buffer ubuf_ser;  // "vossmer-3d-voxel-ubuf-ser": 42896 bytes
    gpu::BindGroupLayout bind_group_layout;
    gpu::BindGroup bind_group;
    gpu::RenderPipeline pipeline;
    std::optional<DepthBuffer> depth;

  private:
    VoxelRenderer() = default;

    std::uint64_t slot_count() const { return std::uint64_t{atlas.x} * atlas.y * atlas.z; }
    std::size_t physical_index(UVec3 logical) const;
    struct BrickWrite {
        UVec3 brick;
        std::uint32_t slot;
    };
    // Colour and detail of each grid brick into its slot; the bytes written.
    std::size_t write_bricks(const gpu::Queue& queue, const VoxelGrid& grid,
                             std::span<const BrickWrite> writes);
    void check_grid(const VoxelGrid& grid, const char* what) const;
    // Grows the pool (one copy to the final depth) until it holds `slots`
    // slots or reaches the device's limit.
    void grow_pool(const gpu::Queue& queue, std::uint64_t slots);
    void make_bind_group();

    // Scratch kept between syncs so that a sync allocates nothing once warm.
    std::vector<BrickWrite> writes_;
    std::vector<std::uint8_t> run_colors_;
    std::vector<std::uint8_t> run_detail_;
};

}  // namespace vossmer::v3d
