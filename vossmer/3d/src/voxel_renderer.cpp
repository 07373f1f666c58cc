/*
 * Draws a voxel grid with one render pipeline whose fragment shader reads a sparse brick pool. The
 * grid is cut into kBrick-sided bricks. Only occupied bricks get a slot in two 3D atlas textures,
 * one for colour and one for detail. An indirection texture with one 32-bit entry per brick holds
 * the slot plus one, or 0 for an empty brick. create uploads every occupied brick. sync re-uploads
 * the bricks in the grid's dirty box, and scroll_to shifts a wrapping brick origin and refreshes
 * the bricks that wrap round. Both take and return slots through free_slots and deepen the pool
 * when it runs short. Each render_in writes the scene, entity and creature blocks, then draws.
 */
#include "vossmer-3d/voxel_renderer.hpp"

#include <vossmer-3d/uniforms.hpp>

#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "vossmer-3d/shaders.hpp"

namespace vossmer::v3d {

namespace {

namespace shaders = vossmer_3d_shaders;

// copy_dst lets write_bricks write bricks in and lets grow_pool copy an old pool into a new one,
// which also needs copy_src on the source; texture_binding lets the shader read it.
constexpr gpu::TextureUsages kPoolUsage =
    gpu::TextureUsages::copy_src | gpu::TextureUsages::copy_dst | gpu::TextureUsages::texture_binding;
// The scene, box and creature blocks are bound as read-only storage, not as
// uniform buffers: a software Vulkan driver (lavapipe) compiles the ray marcher
// anew, with the values of the uniforms its loops and branches test written
// into the code, every time a uniform buffer changes, and keeps every copy. The
// blocks change every frame, so that was a fresh compile and 10–20 MB of
// memory never returned per frame. Storage buffers are read the same way.
constexpr gpu::BufferUsages kBlockUsage = gpu::BufferUsages::storage | gpu::BufferUsages::copy_dst;

// Division rounded up without forming v + d - 1, which could wrap: 20 over 8 gives 3.
std::uint32_t div_up(std::uint32_t v, std::uint32_t d) {
    return v / d + (v % d != 0 ? 1 : 0);
}

// a floor-modulo n, for n > 0.
std::uint32_t floor_mod(std::int64_t a, std::uint32_t n) {
    // -1 with n 5 gives 4. n of 0 would divide by zero; callers pass cdim sides, which create
    // makes nonzero.
    const std::int64_t m = a % static_cast<std::int64_t>(n);
    return static_cast<std::uint32_t>(m < 0 ? m + n : m);
}

gpu::Texture make_pool_texture(const gpu::Device& device, const char* label, UVec3 atlas,
                               gpu::TextureFormat format) {
    // Each atlas cell is a kBrick cube, so the texture is atlas × kBrick voxels on each axis.
    return device.create_texture({.label = label,
                                  .size = {atlas.x * kBrick, atlas.y * kBrick, atlas.z * kBrick},
                                  .mip_level_count = 1,
                                  .sample_count = 1,
                                  .dimension = gpu::TextureDimension::D3,
                                  .format = format,
                                  .usage = kPoolUsage});
}

// Slots fill x first, then y, then z layers. With atlas 4 × 4 × 2, slot 21 is cell (1, 1, 1),
// since 21 % 4 = 1, 21 / 4 % 4 = 1 and 21 / 16 = 1.
gpu::Origin3d slot_origin(std::uint32_t slot, UVec3 atlas) {
    return {(slot % atlas.x) * kBrick, (slot / atlas.x % atlas.y) * kBrick,
            (slot / (atlas.x * atlas.y)) * kBrick};
}

// Copies one brick's voxels (4 bytes each) and detail pairs (2 bytes each) into
// the rows of a run of bricks: row z·8 + y of the run starts at `colors` +
// that row × `color_row` bytes, and likewise for `detail`. Zero where the brick
// leaves the grid, as VoxelGrid::extract_brick gives.
void gather_brick(const VoxelGrid& grid, UVec3 brick, std::uint8_t* colors, std::size_t color_row,
                  std::uint8_t* detail, std::size_t detail_row) {
    const UVec3 lo{brick.x * kBrick, brick.y * kBrick, brick.z * kBrick};
    // Voxels of the brick inside the grid along one axis: a brick starting at 16 on a side of 20
    // keeps min(kBrick, 4).
    const auto extent = [](std::uint32_t start, std::uint32_t size) {
        return start >= size ? 0u : std::min(kBrick, size - start);
    };
    const std::uint32_t nx = extent(lo.x, grid.dims.x);
    const std::uint32_t ny = extent(lo.y, grid.dims.y);
    const std::uint32_t nz = extent(lo.z, grid.dims.z);
    for (std::uint32_t z = 0; z < kBrick; ++z)
        for (std::uint32_t y = 0; y < kBrick; ++y) {
            std::uint8_t* c = colors + (z * kBrick + y) * color_row;
            std::uint8_t* d = detail + (z * kBrick + y) * detail_row;
            // Rows outside the grid copy nothing and are zeroed whole below.
            const std::uint32_t n = z < nz && y < ny ? nx : 0;
            if (n > 0) {
                // Storage index of the row's first voxel, x fastest.
                const std::size_t cell =
                    lo.x + std::size_t{grid.dims.x} * ((lo.y + y) + std::size_t{grid.dims.y} * (lo.z + z));
                std::memcpy(c, &grid.rgba[cell * 4], std::size_t{n} * 4);
                std::memcpy(d, &grid.detail[cell * 2], std::size_t{n} * 2);
            }
            // The run buffers are reused between calls, so bytes past the grid must be cleared.
            if (n < kBrick) {
                std::memset(c + n * 4, 0, std::size_t{kBrick - n} * 4);
                std::memset(d + n * 2, 0, std::size_t{kBrick - n} * 2);
            }
        }
}

// All bindings are read only by the fragment stage. Textures are 3D and not multisampled.
gpu::BindGroupLayoutEntry texture_entry(std::uint32_t binding, gpu::TextureSampleType type) {
    return {binding, gpu::ShaderStages::fragment,
            gpu::TextureBindingLayout{type, gpu::TextureViewDimension::D3, false}};
}

gpu::BindGroupLayoutEntry block_entry(std::uint32_t binding) {
    return {binding, gpu::ShaderStages::fragment,
            gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage}};
}

template <class T>
std::span<const std::uint8_t> as_bytes(std::span<const T> v) {
    // A view over the caller's storage, which must outlive the write that uses it.
    return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size_bytes()};
}

template <std::size_t N>
std::span<const std::uint8_t> block_bytes(const UniformBlock<N>& block) {
    return as_bytes(std::span<const float>(block.words));
}

}  // namespace

// Capacity is occupied plus half again plus 64, s is its cube root rounded up, and z is the number
// of s² layers needed. 100 occupied gives capacity 214, s 6 and z 6, which is 216 slots; 0
// occupied gives 64, 4 and 4.
PoolSize pool_size(std::uint32_t occupied) {
    const std::uint32_t capacity = occupied + occupied / 2 + 64;
    const auto s = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::ceil(std::cbrt(static_cast<double>(capacity)))));
    const std::uint64_t layer = std::uint64_t{s} * s;
    const auto z = std::max<std::uint64_t>(1, (capacity + layer - 1) / layer);
    return {capacity, s, static_cast<std::uint32_t>(z)};
}

// Adds 8 layers below depth 18 and half again from there, capped at the device's 3D limit in
// bricks and never below z. 4 gives 12 and 20 gives 30. A depth already at the cap comes back
// unchanged, which grow_pool reads as no room.
std::uint32_t grown_pool_depth(std::uint32_t z, std::uint32_t max_texture_dimension_3d) {
    const std::uint64_t grown = z < 18 ? std::uint64_t{z} + 8 : std::uint64_t{z} + z / 2;
    const std::uint64_t limit = max_texture_dimension_3d / kBrick;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(z, std::min(grown, limit)));
}

std::expected<VoxelRenderer, Error3d> VoxelRenderer::create(const gpu::Device& device,
                                                            const gpu::Queue& queue,
                                                            gpu::TextureFormat format,
                                                            const VoxelGrid& grid) {
    // Rejected before any GPU object is made; a zero side would also make cdim zero.
    if (grid.dims.x == 0 || grid.dims.y == 0 || grid.dims.z == 0) return std::unexpected(Error3d::EmptyGrid);
    const gpu::Limits& limits = device.limits();
    // The creature block must fit in one storage binding.
    if (limits.max_storage_buffer_binding_size < CreatureUniform{}.bytes().size())
        return std::unexpected(Error3d::CreatureBlockTooLarge);

    const UVec3 cdim{div_up(grid.dims.x, kBrick), div_up(grid.dims.y, kBrick), div_up(grid.dims.z, kBrick)};
    const CoarseOccupancy occupancy = grid.coarse_occupancy(kBrick);
    const auto occupied =
        static_cast<std::uint32_t>(std::count(occupancy.mask.begin(), occupancy.mask.end(), 255));
    const PoolSize size = pool_size(occupied);
    const std::uint32_t max3d = limits.max_texture_dimension_3d;
    const std::uint64_t pool_side = std::uint64_t{size.s} * kBrick;
    const std::uint64_t pool_depth = std::uint64_t{size.z} * kBrick;
    // The indirection texture is cdim on each side, and the pools are s·kBrick wide and high and
    // z·kBrick deep. Any of them past the device's 3D limit fails here, before any texture exists.
    if (cdim.x > max3d || cdim.y > max3d || cdim.z > max3d || pool_side > max3d || pool_depth > max3d)
        return std::unexpected(Error3d::TextureTooLarge);

    VoxelRenderer r;
    r.grid_dim = grid.dims;
    r.cdim = cdim;
    r.atlas = {size.s, size.s, size.z};
    r.device = device;

    r.pool = make_pool_texture(device, "vossmer-3d-voxel-pool", r.atlas, gpu::TextureFormat::Rgba8Unorm);
    r.dpool = make_pool_texture(device, "vossmer-3d-voxel-dpool", r.atlas, gpu::TextureFormat::Rg8Uint);
    r.indir =
        device.create_texture({.label = "vossmer-3d-voxel-indir",
                               .size = {cdim.x, cdim.y, cdim.z},
                               .mip_level_count = 1,
                               .sample_count = 1,
                               .dimension = gpu::TextureDimension::D3,
                               .format = gpu::TextureFormat::R32Uint,
                               .usage = gpu::TextureUsages::copy_dst | gpu::TextureUsages::texture_binding});
    r.ubuf = device.create_buffer({"vossmer-3d-voxel-ubuf", SceneUniform{}.bytes().size(), kBlockUsage});
    r.ubuf_ent =
        device.create_buffer({"vossmer-3d-voxel-ubuf-ent", EntityUniform{}.bytes().size(), kBlockUsage});
    r.ubuf_ser =
        device.create_buffer({"vossmer-3d-voxel-ubuf-ser", CreatureUniform{}.bytes().size(), kBlockUsage});

    r.bind_group_layout = device.create_bind_group_layout(
        {"vossmer-3d-voxel-bgl",
         {texture_entry(0, gpu::TextureSampleType::UnfilterableFloat),
          texture_entry(1, gpu::TextureSampleType::Uint), block_entry(2), block_entry(3),
          texture_entry(4, gpu::TextureSampleType::Uint), block_entry(5)}});
    // Needs pool, dpool, indir and all three buffers made first; grow_pool calls it again after
    // swapping textures.
    r.make_bind_group();

    const gpu::ShaderModule vs =
        device.create_shader_module({"vossmer-3d-voxel-shader", shaders::voxel_vert});
    const gpu::ShaderModule fs =
        device.create_shader_module({"vossmer-3d-voxel-shader", shaders::voxel_frag});
    const gpu::PipelineLayout layout =
        device.create_pipeline_layout({"vossmer-3d-voxel-pl", {r.bind_group_layout}});
    // Depth test LessEqual with writes on, against the Depth32Float attachment that render_in
    // clears to 1.0 each pass.
    r.pipeline = device.create_render_pipeline(
        {.label = "vossmer-3d-voxel-pipeline",
         .layout = layout,
         .vertex = {vs, "main", {}},
         .primitive = {},
         .depth_stencil = gpu::DepthStencilState{.format = gpu::TextureFormat::Depth32Float,
                                                 .depth_write_enabled = true,
                                                 .depth_compare = gpu::CompareFunction::LessEqual},
         .multisample = {},
         .fragment = gpu::FragmentState{
             fs, "main", {gpu::ColorTargetState{format, std::nullopt, gpu::ColorWrites::all}}}});

    // The initial upload: occupied bricks take slots 0, 1, … in z, y, x order.
    r.indirection.assign(std::size_t{cdim.x} * cdim.y * cdim.z, 0);
    std::uint32_t used = 0;
    std::size_t i = 0;
    r.writes_.clear();
    for (std::uint32_t z = 0; z < cdim.z; ++z)
        for (std::uint32_t y = 0; y < cdim.y; ++y)
            for (std::uint32_t x = 0; x < cdim.x; ++x, ++i) {
                if (occupancy.mask[i] == 0) continue;
                // Entries store slot + 1, so slot 0 stays distinct from 0, the empty marker.
                r.indirection[i] = used + 1;
                r.writes_.push_back({{x, y, z}, used});
                ++used;
            }
    (void)r.write_bricks(queue, grid, r.writes_);
    const auto slots = static_cast<std::uint32_t>(r.slot_count());
    r.free_slots.reserve(slots - used);
    // Free slots are stacked highest first, so back(), the next one taken, is the lowest. With 216
    // slots and 100 used, the stack runs from 215 down to 100.
    for (std::uint32_t s = slots; s > used; --s)
        r.free_slots.push_back(s - 1);
    // Every entry goes up, empty ones as 0.
    r.upload_indirection_full(queue);
    return r;
}

void VoxelRenderer::make_bind_group() {
    bind_group = device.create_bind_group({"vossmer-3d-voxel-bg",
                                           bind_group_layout,
                                           {{0, pool.create_view()},
                                            {1, indir.create_view()},
                                            {2, gpu::BufferBinding{ubuf}},
                                            {3, gpu::BufferBinding{ubuf_ent}},
                                            {4, dpool.create_view()},
                                            {5, gpu::BufferBinding{ubuf_ser}}}});
}

std::size_t VoxelRenderer::physical_index(UVec3 c) const {
    const std::uint32_t x = floor_mod(std::int64_t{c.x} + scroll.x, cdim.x);
    const std::uint32_t y = floor_mod(std::int64_t{c.y} + scroll.y, cdim.y);
    const std::uint32_t z = floor_mod(std::int64_t{c.z} + scroll.z, cdim.z);
    return x + std::size_t{cdim.x} * (y + std::size_t{cdim.y} * z);
}

std::size_t VoxelRenderer::write_bricks(const gpu::Queue& queue, const VoxelGrid& grid,
                                        std::span<const BrickWrite> writes) {
    // Runs of consecutive slots along one atlas row go up in one write each.
    std::size_t i = 0;
    while (i < writes.size()) {
        // A run grows while slots stay consecutive and stops where the next slot starts a new
        // atlas row, since one texture write covers a single box. With atlas.x 4, slots 2, 3, 4, 5
        // go up as {2, 3} and {4, 5}.
        std::size_t n = 1;
        while (i + n < writes.size() && writes[i + n].slot == writes[i].slot + n &&
               writes[i + n].slot % atlas.x != 0)
            ++n;
        // Each staging row holds the same row of every brick in the run side by side, with brick k
        // at k·kBrick·4 bytes.
        const std::size_t color_row = n * kBrick * 4;
        const std::size_t detail_row = n * kBrick * 2;
        // Member scratch buffers are resized, not rebuilt, so their storage carries over between
        // calls.
        run_colors_.resize(n * kBrickColorBytes);
        run_detail_.resize(n * kBrickDetailBytes);
        for (std::size_t k = 0; k < n; ++k)
            gather_brick(grid, writes[i + k].brick, run_colors_.data() + k * kBrick * 4, color_row,
                         run_detail_.data() + k * kBrick * 2, detail_row);
        const gpu::Origin3d origin = slot_origin(writes[i].slot, atlas);
        const gpu::Extent3d extent{static_cast<std::uint32_t>(n) * kBrick, kBrick, kBrick};
        queue.write_texture({pool, 0, origin}, run_colors_,
                            {0, static_cast<std::uint32_t>(color_row), kBrick}, extent);
        queue.write_texture({dpool, 0, origin}, run_detail_,
                            {0, static_cast<std::uint32_t>(detail_row), kBrick}, extent);
        i += n;
    }
    // Counts full bricks of colour and detail, whatever the runs were.
    return writes.size() * (kBrickColorBytes + kBrickDetailBytes);
}

void VoxelRenderer::check_grid(const VoxelGrid& grid, const char* what) const {
    if (grid.dims != grid_dim)
        suite::fatal(std::string(what) + ": the grid's dimensions are not the voxel renderer's");
}

// Only the depth grows. slot_origin uses only atlas.x and atlas.y, so every existing slot keeps
// its place. The loop deepens until the slots fit or the device limit stops it, so the pool may
// still hold fewer slots than asked.
void VoxelRenderer::grow_pool(const gpu::Queue& queue, std::uint64_t slots) {
    const std::uint32_t max3d = device.limits().max_texture_dimension_3d;
    std::uint32_t z = atlas.z;
    while (std::uint64_t{atlas.x} * atlas.y * z < slots) {
        const std::uint32_t next = grown_pool_depth(z, max3d);
        if (next == z) break;
        z = next;
    }
    // No growth is possible; callers then skip bricks once free_slots runs out.
    if (z == atlas.z) return;

    const std::uint64_t old_slots = slot_count();
    const UVec3 grown{atlas.x, atlas.y, z};
    gpu::Texture new_pool =
        make_pool_texture(device, "vossmer-3d-voxel-pool", grown, gpu::TextureFormat::Rgba8Unorm);
    gpu::Texture new_dpool =
        make_pool_texture(device, "vossmer-3d-voxel-dpool", grown, gpu::TextureFormat::Rg8Uint);
    gpu::CommandEncoder encoder = device.create_command_encoder({"vossmer-3d-voxel-pool-grow"});
    const gpu::Extent3d old_extent{atlas.x * kBrick, atlas.y * kBrick, atlas.z * kBrick};
    // Copying the old extent into the new textures' lower layers keeps every resident brick at its
    // slot.
    encoder.copy_texture_to_texture({pool}, {new_pool}, old_extent);
    encoder.copy_texture_to_texture({dpool}, {new_dpool}, old_extent);
    queue.submit(encoder.finish());
    pool = std::move(new_pool);
    dpool = std::move(new_dpool);
    atlas = grown;
    // The bind group still refers to the old textures, so it is rebuilt.
    make_bind_group();
    // New slots are pushed highest first, so the lowest new slot is taken next.
    for (std::uint64_t s = slot_count(); s > old_slots; --s)
        free_slots.push_back(static_cast<std::uint32_t>(s - 1));
}

// Returns the bytes sent; a grid with no dirty box sends nothing.
std::size_t VoxelRenderer::sync(const gpu::Device& on, const gpu::Queue& queue, VoxelGrid& grid) {
    check_grid(grid, "sync");
    suite::check(on == device, "sync: the device is not the voxel renderer's");
    const std::optional<DirtyBox> box = grid.take_dirty();
    if (!box) return 0;
    // Turns the voxel box into an inclusive brick range, with hi kept below cdim. A box from x 5
    // to 17 covers bricks 0 to 2 when kBrick is 8.
    const UVec3 lo{box->min.x / kBrick, box->min.y / kBrick, box->min.z / kBrick};
    const UVec3 hi{std::min(box->max.x / kBrick, cdim.x - 1), std::min(box->max.y / kBrick, cdim.y - 1),
                   std::min(box->max.z / kBrick, cdim.z - 1)};
    const UVec3 n{hi.x - lo.x + 1, hi.y - lo.y + 1, hi.z - lo.z + 1};
    // k in the loops below walks this result in the same z, y, x order.
    const std::vector<std::uint8_t> occupied = grid.coarse_region(kBrick, lo, n);

    // Grow first when the bricks that need a slot outnumber the free ones.
    std::uint64_t arriving = 0;
    std::size_t k = 0;
    for (std::uint32_t z = lo.z; z <= hi.z; ++z)
        for (std::uint32_t y = lo.y; y <= hi.y; ++y)
            for (std::uint32_t x = lo.x; x <= hi.x; ++x, ++k)
                if (occupied[k] != 0 && indirection[physical_index({x, y, z})] == 0) ++arriving;
    // Counts only bricks still without a slot, so the pool is resized at most once, before any
    // slot is handed out.
    if (arriving > free_slots.size()) grow_pool(queue, slot_count() + arriving - free_slots.size());

    writes_.clear();
    k = 0;
    for (std::uint32_t z = lo.z; z <= hi.z; ++z)
        for (std::uint32_t y = lo.y; y <= hi.y; ++y)
            for (std::uint32_t x = lo.x; x <= hi.x; ++x, ++k) {
                std::uint32_t& entry = indirection[physical_index({x, y, z})];
                if (occupied[k] == 0) {
                    // A brick that became empty returns its slot to the stack.
                    if (entry != 0) free_slots.push_back(entry - 1);
                    entry = 0;
                    continue;
                }
                if (entry == 0) {
                    if (free_slots.empty()) continue;  // undrawn until a later sync frees a slot
                    entry = free_slots.back() + 1;
                    free_slots.pop_back();
                }
                // Every occupied brick in the box is rewritten, resident ones in place, since its
                // voxels may have changed.
                writes_.push_back({{x, y, z}, entry - 1});
            }
    const std::size_t bytes = write_bricks(queue, grid, writes_);

    // With a nonzero scroll, the box's physical entries can wrap across the table's edges, so no
    // single sub-box matches them and the whole table is sent.
    if (scroll != IVec3{}) {
        upload_indirection_full(queue);
        return bytes + indirection.size() * 4;
    }
    std::vector<std::uint32_t> sub;
    sub.reserve(std::size_t{n.x} * n.y * n.z);
    for (std::uint32_t z = lo.z; z <= hi.z; ++z)
        for (std::uint32_t y = lo.y; y <= hi.y; ++y)
            for (std::uint32_t x = lo.x; x <= hi.x; ++x)
                sub.push_back(indirection[physical_index({x, y, z})]);
    // With no scroll, physical_index is the identity, so the entries form one box at lo in the
    // texture.
    queue.write_texture({indir, 0, {lo.x, lo.y, lo.z}}, as_bytes(std::span<const std::uint32_t>(sub)),
                        {0, n.x * 4, n.y}, {n.x, n.y, n.z});
    return bytes + sub.size() * 4;
}

// All three blocks are written in full on every call.
void VoxelRenderer::upload(const gpu::Queue& queue, float aspect, const Camera3d& camera) {
    const SceneUniform scene =
        pack_scene_uniform({camera, aspect, grid_dim, cdim, atlas, scroll, look, lights});
    const EntityUniform ents = pack_entity_uniform(entities);
    const CreatureUniform creatures = pack_sers(sers);
    queue.write_buffer(ubuf, 0, block_bytes(scene));
    queue.write_buffer(ubuf_ent, 0, block_bytes(ents));
    queue.write_buffer(ubuf_ser, 0, block_bytes(creatures));
}

void VoxelRenderer::render(const gpu::Device& on, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                           const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                           const Camera3d& camera) {
    render_in(on, queue, encoder, target, width, height,
              {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, camera);
}

void VoxelRenderer::render_in(const gpu::Device& on, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                              const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                              Viewport viewport, const Camera3d& camera) {
    if (width == 0 || height == 0) return;
    const bool finite = std::isfinite(viewport.x) && std::isfinite(viewport.y) &&
                        std::isfinite(viewport.width) && std::isfinite(viewport.height);
    // Non-finite viewports and those under one pixel on a side draw nothing.
    if (!finite || viewport.width < 1.0f || viewport.height < 1.0f) return;
    const std::optional<ScissorRect> scissor = scissor_for(viewport, width, height);
    if (!scissor) return;

    // The aspect comes from the viewport, not the target, so a sub-rectangle is not stretched.
    upload(queue, viewport.width / viewport.height, camera);
    // Given the full target size, since the depth attachment must match the colour target rather
    // than the viewport.
    ensure_depth(depth, on, width, height);
    gpu::RenderPass pass = encoder.begin_render_pass(
        {"vossmer-3d-voxel-pass",
         {gpu::RenderPassColorAttachment{target, std::nullopt, {}}},
         gpu::RenderPassDepthStencilAttachment{
             depth->view, gpu::Operations<float>{gpu::LoadOp<float>::clear(1.0f), gpu::StoreOp::Store}}});
    // The viewport may reach past the target; the scissor limits drawing to the part inside it.
    pass.set_viewport(viewport.x, viewport.y, viewport.width, viewport.height, 0.0f, 1.0f);
    pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
    draw(pass);
    pass.end();
}

void VoxelRenderer::draw(gpu::RenderPass& pass) const {
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, bind_group);
    // Three vertices and one instance with no vertex buffer bound, so the vertex shader produces
    // the positions itself.
    pass.draw(3, 1);
}

std::uint32_t VoxelRenderer::scroll_to(const gpu::Device& on, const gpu::Queue& queue, IVec3 origin,
                                       const VoxelGrid& grid) {
    check_grid(grid, "scroll_to");
    suite::check(on == device, "scroll_to: the device is not the voxel renderer's");
    // Voxel origin to brick units with C++ division, which truncates toward zero: for kBrick 8, -9
    // gives -1 and -3 gives 0.
    const IVec3 next{origin.x / static_cast<std::int32_t>(kBrick),
                     origin.y / static_cast<std::int32_t>(kBrick),
                     origin.z / static_cast<std::int32_t>(kBrick)};
    // Movement within the current brick changes nothing and uploads nothing.
    if (next == scroll) return 0;
    const IVec3 old = scroll;
    // Set before the loops so that physical_index uses the new origin.
    scroll = next;
    const std::int64_t dx = std::int64_t{next.x} - old.x;
    const std::int64_t dy = std::int64_t{next.y} - old.y;
    const std::int64_t dz = std::int64_t{next.z} - old.z;
    // A brick is entering when its coordinate plus the scroll delta falls outside [0, cdim),
    // because its physical entry held a brick from the opposite edge before the shift. With cdim.x
    // 10 and dx 2, x 8 and 9 are entering.
    const auto entering = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        const auto out = [](std::int64_t v, std::uint32_t n) { return v < 0 || v >= std::int64_t{n}; };
        return out(x + dx, cdim.x) || out(y + dy, cdim.y) || out(z + dz, cdim.z);
    };

    std::uint64_t entering_occupied = 0;
    for (std::uint32_t z = 0; z < cdim.z; ++z)
        for (std::uint32_t y = 0; y < cdim.y; ++y)
            for (std::uint32_t x = 0; x < cdim.x; ++x)
                if (entering(x, y, z) && grid.brick_occupied(kBrick, x, y, z) != 0) ++entering_occupied;
    const BrickUsage usage = brick_usage();
    // Counts every resident brick as staying, so one growth holds them plus all entering occupied
    // bricks.
    if (slot_count() < entering_occupied + usage.resident)
        grow_pool(queue, entering_occupied + usage.resident);

    writes_.clear();
    for (std::uint32_t z = 0; z < cdim.z; ++z)
        for (std::uint32_t y = 0; y < cdim.y; ++y)
            for (std::uint32_t x = 0; x < cdim.x; ++x) {
                if (!entering(x, y, z)) continue;
                std::uint32_t& entry = indirection[physical_index({x, y, z})];
                if (grid.brick_occupied(kBrick, x, y, z) == 0) {
                    if (entry != 0) free_slots.push_back(entry - 1);
                    entry = 0;
                    continue;
                }
                if (entry == 0) {
                    if (free_slots.empty()) continue;  // only past the device's limit
                    entry = free_slots.back() + 1;
                    free_slots.pop_back();
                }
                // Every entering occupied brick is uploaded, since its slot held another brick's
                // voxels.
                writes_.push_back({{x, y, z}, entry - 1});
            }
    const std::size_t bytes = write_bricks(queue, grid, writes_);
    // After a shift the changed entries wrap across the table's edges, so the whole table is sent.
    upload_indirection_full(queue);
    // Converted through double with saturation, so a huge byte count caps at the 32-bit maximum
    // instead of wrapping.
    return suite::saturate_cast<std::uint32_t>(static_cast<double>(bytes + indirection.size() * 4));
}

BrickUsage VoxelRenderer::brick_usage() const {
    // Resident counts nonzero entries; the second figure is every brick of the grid.
    const auto resident = static_cast<std::uint32_t>(indirection.size() -
                                                     std::count(indirection.begin(), indirection.end(), 0u));
    return {resident, static_cast<std::uint32_t>(indirection.size())};
}

MemoryBytes VoxelRenderer::memory_bytes() const {
    // The first figure counts only resident bricks' colour bytes, the second the colour bytes of
    // the whole dense grid at 4 per voxel.
    return {std::uint64_t{brick_usage().resident} * kBrickColorBytes,
            std::uint64_t{grid_dim.x} * grid_dim.y * grid_dim.z * 4};
}

void VoxelRenderer::upload_indirection_full(const gpu::Queue& queue) const {
    // The whole table in one write: rows of cdim.x entries at 4 bytes each, with cdim.y rows per
    // layer.
    queue.write_texture({indir}, as_bytes(std::span<const std::uint32_t>(indirection)),
                        {0, cdim.x * 4, cdim.y}, {cdim.x, cdim.y, cdim.z});
}

}  // namespace vossmer::v3d
