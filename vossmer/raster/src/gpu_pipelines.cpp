/*
 * Builds, for one device and target format, every bind group layout, sampler and render pipeline
 * the batch rasteriser draws with, and owns its BatchPool. A table of five primitive specs yields
 * an alpha-blended pipeline per primitive, plus an unblended one for triangles; all render with
 * four samples, matching the pool's MSAA textures. Quads add a second bind group for an atlas
 * texture and sampler. The composite pipeline reads the resolved texture through the composite
 * group and blends it premultiplied onto the target. pool_stats reads the pool's counters under
 * its mutex.
 */
#include "vossmer-raster/gpu_pipelines.hpp"

#include <string>

#include "gpu_batch_pool.hpp"
#include "vossmer-raster/gpu_batch.hpp"
#include "vossmer-raster/shaders.hpp"

namespace vossmer::raster {

namespace {

namespace sh = vossmer_raster_shaders;

constexpr const char* shader_label = "vossmer-raster-gpu-shader";

// All three filters are nearest, so sampled texels are taken as they are, not interpolated.
gpu::Sampler nearest_sampler(const gpu::Device& device, const char* label) {
    gpu::SamplerDescriptor desc;
    desc.label = label;
    desc.mag_filter = gpu::FilterMode::Nearest;
    desc.min_filter = gpu::FilterMode::Nearest;
    desc.mipmap_filter = gpu::FilterMode::Nearest;
    return device.create_sampler(desc);
}

// Binding 0 is a non-multisampled 2D float texture and binding 1 a filtering sampler, both for the
// fragment stage; binding 2, a vertex-stage buffer, is added only for the composite layout, where
// the pool binds its composite uniforms.
gpu::BindGroupLayout texture_sampler_layout(const gpu::Device& device, const char* label,
                                            bool with_uniforms) {
    gpu::BindGroupLayoutDescriptor desc{label, {}};
    desc.entries.push_back(
        {0, gpu::ShaderStages::fragment,
         gpu::TextureBindingLayout{gpu::TextureSampleType::Float, gpu::TextureViewDimension::D2, false}});
    desc.entries.push_back(
        {1, gpu::ShaderStages::fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}});
    if (with_uniforms) desc.entries.push_back({2, gpu::ShaderStages::vertex, gpu::BufferBindingLayout{}});
    return device.create_bind_group_layout(desc);
}

// quads_layout picks the pipeline layout that adds atlas_layout as group 1; every other primitive
// uses only the uniform group.
struct PrimitiveSpec {
    const char* label;
    std::span<const std::uint32_t> vertex;
    std::span<const std::uint32_t> fragment;
    gpu::VertexBufferLayout buffer;
    bool quads_layout;
};

// Instance stepping: the instanced primitives advance these attributes once per instance, while
// triangles advance per vertex.
gpu::VertexBufferLayout instance_layout(std::uint64_t stride, std::vector<gpu::VertexAttribute> attributes) {
    return {stride, gpu::VertexStepMode::Instance, std::move(attributes)};
}

}  // namespace

GpuPipelines::GpuPipelines(const gpu::Device& device, gpu::TextureFormat target_format)
    : device_(device), target_format_(target_format), pool_(std::make_unique<detail::BatchPool>()) {
    // Group 0 of every primitive pipeline: one buffer at binding 0 for the vertex stage, the one
    // each scratch set's `group` binds.
    uniform_layout = device.create_bind_group_layout(
        {"vossmer-raster-gpu-bgl", {{0, gpu::ShaderStages::vertex, gpu::BufferBindingLayout{}}}});
    atlas_layout = texture_sampler_layout(device, "vossmer-raster-gpu-atlas-bgl", false);
    composite_layout = texture_sampler_layout(device, "vossmer-raster-gpu-composite-bgl", true);
    atlas_sampler = nearest_sampler(device, "vossmer-raster-gpu-atlas-sampler");
    composite_sampler = nearest_sampler(device, "vossmer-raster-gpu-composite-sampler");

    gpu::PipelineLayout plain = device.create_pipeline_layout({"vossmer-raster-gpu-pl", {uniform_layout}});
    gpu::PipelineLayout quads_pl =
        device.create_pipeline_layout({"vossmer-raster-gpu-quads-pl", {uniform_layout, atlas_layout}});
    gpu::PipelineLayout composite_pl =
        device.create_pipeline_layout({"vossmer-raster-gpu-composite-pl", {composite_layout}});

    using F = gpu::VertexFormat;
    // Attribute offsets pack the fields tightly: float4s at 0 and 16 for rects and discs, an extra
    // float at 32 for lines, a third float4 at 32 for quads; triangles carry a float2 followed by
    // a float4 at 8.
    const PrimitiveSpec specs[] = {
        {"vossmer-raster-gpu-tris",
         sh::batch_tris_vert,
         sh::batch_frag,
         {tri_vertex_bytes, gpu::VertexStepMode::Vertex, {{F::Float32x2, 0, 0}, {F::Float32x4, 8, 1}}},
         false},
        {"vossmer-raster-gpu-rects", sh::batch_rects_vert, sh::batch_frag,
         instance_layout(rect_bytes, {{F::Float32x4, 0, 0}, {F::Float32x4, 16, 1}}), false},
        {"vossmer-raster-gpu-lines", sh::batch_lines_vert, sh::batch_frag,
         instance_layout(line_bytes, {{F::Float32x4, 0, 0}, {F::Float32x4, 16, 1}, {F::Float32, 32, 2}}),
         false},
        {"vossmer-raster-gpu-discs", sh::batch_discs_vert, sh::batch_disc_frag,
         instance_layout(disc_bytes, {{F::Float32x4, 0, 0}, {F::Float32x4, 16, 1}}), false},
        {"vossmer-raster-gpu-quads", sh::batch_quads_vert, sh::batch_quad_frag,
         instance_layout(glyph_bytes, {{F::Float32x4, 0, 0}, {F::Float32x4, 16, 1}, {F::Float32x4, 32, 2}}),
         true},
    };
    auto primitive = [&](const PrimitiveSpec& s, std::optional<gpu::BlendState> blend) {
        gpu::RenderPipelineDescriptor desc;
        desc.label = s.label;
        desc.layout = s.quads_layout ? quads_pl : plain;
        desc.vertex = {device.create_shader_module({shader_label, s.vertex}), "main", {s.buffer}};
        // Four samples, an all-ones sample mask and alpha-to-coverage off.
        desc.multisample = {4, ~0ull, false};
        desc.fragment = gpu::FragmentState{
            device.create_shader_module({shader_label, s.fragment}), "main", {{target_format, blend}}};
        return device.create_render_pipeline(desc);
    };
    // Filled by index, so this order must match `specs`: tris, rects, lines, discs, quads.
    gpu::RenderPipeline* targets[] = {&tris, &rects, &lines, &discs, &quads};
    for (std::size_t i = 0; i < std::size(specs); ++i)
        *targets[i] = primitive(specs[i], gpu::BlendState::alpha_blending());
    // Same triangle spec without blending, so its fragments overwrite the target instead of
    // blending with it.
    tris_opaque = primitive(specs[0], std::nullopt);

    gpu::RenderPipelineDescriptor desc;
    desc.label = "vossmer-raster-gpu-composite";
    desc.layout = composite_pl;
    // The composite vertex stage is given no vertex buffers.
    desc.vertex = {device.create_shader_module({shader_label, sh::batch_composite_vert}), "main", {}};
    desc.fragment = gpu::FragmentState{device.create_shader_module({shader_label, sh::batch_composite_frag}),
                                       "main",
                                       {{target_format, gpu::BlendState::premultiplied_alpha_blending()}}};
    composite = device.create_render_pipeline(desc);
}

GpuPipelines::~GpuPipelines() = default;
// The BatchPool lives behind a unique_ptr, so moving GpuPipelines leaves the pool and its
// std::mutex, which cannot be moved, at the same address.
GpuPipelines::GpuPipelines(GpuPipelines&&) noexcept = default;
GpuPipelines& GpuPipelines::operator=(GpuPipelines&&) noexcept = default;

BatchPoolStats GpuPipelines::pool_stats() const {
    std::lock_guard lock(pool_->mutex);
    // textures_created and buffers_created are running totals, while the last two fields count the
    // entries held right now; vertex_buffers starts at 0 and is summed over all kinds below.
    BatchPoolStats stats{pool_->serial, pool_->textures_created, pool_->buffers_created,
                         pool_->scratches.size(), 0};
    for (const auto& kind : pool_->buffers)
        stats.vertex_buffers += kind.size();
    return stats;
}

}  // namespace vossmer::raster
