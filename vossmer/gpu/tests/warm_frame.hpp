/*
 * Builds every GPU object of one benchmark-style frame in the constructor, then lets `run(k)`
 * replay that frame with small per-frame changes. `inputs(k)` picks the values, `run` patches them
 * into the host copies of the instance bytes, the tint and the texels, and `draw` records the same
 * pipeline, bind group and buffers into each of the two prepared pass descriptors. Construct the
 * object first, check `valid()` before calling `run`, and read the results from the public
 * `resolved` and `plain` textures once `run` returns.
 */
#pragma once
// The frame a batch rasteriser records at every flush, shared by the
// allocation test and the benchmark: queue writes (a 14 MB instance buffer, a
// 32-byte uniform block, a small texture region), then two passes, one
// multisampled and resolved, one on a plain target, each with a pipeline, a
// bind group, vertex buffers, a scissor and a draw; then finish, submit and
// wait. Everything a frame passes to the layer is made once, up front.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::gpu::testing {

class WarmFrame {
  public:
    static constexpr std::uint32_t side = 32;  // both targets are side x side
    // Each draw only touches columns 0..15 of the 32-wide targets, so the right half keeps the
    // clear colour (0, 0, 0, 1).
    static constexpr std::uint32_t scissor_width = side / 2;
    // Used both for the GPU buffer and for the host vector, so each `run` uploads the full 14 MB.
    static constexpr std::uint64_t instance_bytes = 14'000'000;

    struct Inputs {
        float instance_red;       // instance colour (red, 1, 1, 1)
        float tint_green;         // tint (1, green, 1, 1)
        std::uint8_t texel_blue;  // texel (255, 255, blue, 255)
    };
    // What frame `k` writes.
    static Inputs inputs(std::uint32_t k) {
        // Example: k=3 gives red 1.0, green 0.25*3+0.25=1.0 and blue 120. k=0 gives 0.5, 0.25 and
        // 0. Green cycles 0.25..1.0 with period 4. Blue wraps mod 256, so k=7 gives 280 → 24.
        return {k % 2 ? 1.0f : 0.5f, 0.25f * static_cast<float>(k % 4) + 0.25f,
                static_cast<std::uint8_t>(k * 40)};
    }

    WarmFrame(const Device& device, const Queue& queue, std::span<const std::uint32_t> quads_vert,
              std::span<const std::uint32_t> tinted_frag)
        : device_(device), queue_(queue), host_instances_(instance_bytes) {
        // `copy_src` lets tests copy the rendered targets out for checking.
        auto usage = TextureUsages::render_attachment | TextureUsages::copy_src;
        Texture msaa = device.create_texture(
            {"warm-msaa", {side, side, 1}, 1, 4, TextureDimension::D2, TextureFormat::Rgba8Unorm, usage});
        resolved = device.create_texture(
            {"warm-resolved", {side, side, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, usage});
        plain = device.create_texture(
            {"warm-plain", {side, side, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, usage});
        texture_ = device.create_texture({"warm-texture",
                                          {4, 4, 1},
                                          1,
                                          1,
                                          TextureDimension::D2,
                                          TextureFormat::Rgba8Unorm,
                                          TextureUsages::texture_binding | TextureUsages::copy_dst});
        instances_ = device.create_buffer(
            {"warm-instances", instance_bytes, BufferUsages::vertex | BufferUsages::copy_dst});
        uniform_ = device.create_buffer({"warm-tint", 32, BufferUsages::uniform | BufferUsages::copy_dst});
        // Two triangles covering the unit square: 6 vertices of 2 floats, matching the 8-byte
        // stride of vertex buffer 0.
        const std::vector<float> corners{0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        corners_ = device.create_buffer_init(
            "warm-corners", BufferUsages::vertex,
            {reinterpret_cast<const std::uint8_t*>(corners.data()), corners.size() * sizeof(float)});

        BindGroupLayout bgl =
            device.create_bind_group_layout({"warm-bgl",
                                             {{0, ShaderStages::fragment, BufferBindingLayout{}},
                                              {1, ShaderStages::fragment, TextureBindingLayout{}},
                                              {2, ShaderStages::fragment, SamplerBindingLayout{}}}});
        group_ = device.create_bind_group({"warm-bg",
                                           bgl,
                                           {{0, BufferBinding{uniform_}},
                                            {1, texture_.create_view()},
                                            {2, device.create_sampler({"warm-nearest"})}}});
        RenderPipelineDescriptor desc;
        desc.label = "warm-quads";
        desc.layout = device.create_pipeline_layout({"warm-pl", {bgl}});
        // The per-instance stride of 36 bytes is the 9 floats of `instance`. Location 1 reads
        // floats 0..3, location 2 reads float 4 and location 3 reads floats 5..8 (byte offset 20),
        // which is the colour whose red `run` overwrites.
        desc.vertex = {device.create_shader_module({"warm-quads", quads_vert}),
                       "main",
                       {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}},
                        {36,
                         VertexStepMode::Instance,
                         {{VertexFormat::Float32x4, 0, 1},
                          {VertexFormat::Float32, 16, 2},
                          {VertexFormat::Float32x4, 20, 3}}}}};
        desc.fragment = FragmentState{
            device.create_shader_module({"warm-tinted", tinted_frag}), "main", {{TextureFormat::Rgba8Unorm}}};
        // The same descriptor builds both pipelines; only the sample count is changed afterwards.
        plain_pipeline_ = device.create_render_pipeline(desc);
        // Must equal the sample count 4 of the `warm-msaa` texture the MSAA pass renders into.
        desc.multisample.count = 4;
        msaa_pipeline_ = device.create_render_pipeline(desc);

        // Both passes clear to opaque black and store, so every frame starts from the same target
        // contents whatever the previous frame drew.
        const Operations<Color> clear{LoadOp<Color>::clear({0, 0, 0, 1}), StoreOp::Store};
        msaa_pass_.label = "warm-msaa-pass";
        msaa_pass_.color_attachments.push_back(
            RenderPassColorAttachment{msaa.create_view(), resolved.create_view(), clear});
        plain_pass_.label = "warm-plain-pass";
        plain_pass_.color_attachments.push_back(
            RenderPassColorAttachment{plain.create_view(), std::nullopt, clear});

        // One instance covering the target; the rest of the buffer is filler.
        const float instance[9] = {-1, -1, 1, 1, 0.5f, 1, 1, 1, 1};
        // Only the first 36 bytes feed the single drawn instance.
        std::memcpy(host_instances_.data(), instance, sizeof instance);
        // The filler is byte i mod 256; it only makes the upload large.
        for (std::size_t i = sizeof instance; i < host_instances_.size(); ++i)
            host_instances_[i] = static_cast<std::uint8_t>(i);
    }

    // Checks the pipelines and the bind group only.
    bool valid() const { return plain_pipeline_.valid() && msaa_pipeline_.valid() && group_.valid(); }

    void run(std::uint32_t k) {
        const Inputs in = inputs(k);
        // Byte offset 20 is the red component of the instance colour (location 3).
        std::memcpy(host_instances_.data() + 20, &in.instance_red, sizeof(float));
        // 8 floats = 32 bytes, exactly the size of `tint_` and of the uniform buffer.
        const float tint[8] = {1, in.tint_green, 1, 1, 0, 0, 0, 0};
        std::memcpy(tint_.data(), tint, sizeof tint);
        // 16 bytes are 2×2 RGBA8 texels; only byte 2, the blue of the first texel, varies per
        // frame.
        texels_.fill(255);
        texels_[2] = in.texel_blue;

        CommandEncoder enc = device_.create_command_encoder();
        queue_.write_buffer(instances_, 0, host_instances_);
        queue_.write_buffer(uniform_, 0, tint_);
        // 8 bytes per row is 2 texels of 4 bytes. Only the 2×2 region of the 4×4 texture is
        // rewritten.
        queue_.write_texture({texture_}, texels_, {0, 8, 2}, {2, 2, 1});
        // Queue writes made before `submit` take effect before the submitted commands run, so both
        // passes see this frame's data.
        draw(enc, msaa_pass_, msaa_pipeline_);
        draw(enc, plain_pass_, plain_pipeline_);
        queue_.submit(enc.finish());
        // Blocks until the GPU is done, so callers can read `resolved` and `plain` right after
        // `run`.
        device_.wait_idle();
    }

    Texture resolved;
    Texture plain;

  private:
    void draw(CommandEncoder& enc, const RenderPassDescriptor& desc, const RenderPipeline& pipeline) {
        RenderPass pass = enc.begin_render_pass(desc);
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group_);
        pass.set_vertex_buffer(0, corners_);
        pass.set_vertex_buffer(1, instances_);
        pass.set_scissor_rect(0, 0, scissor_width, side);
        // 6 corner vertices and 1 instance: the one quad described by the first 36 instance bytes.
        pass.draw(6, 1);
    }

    Device device_;
    Queue queue_;
    std::vector<std::uint8_t> host_instances_;
    // Size 32 matches the `warm-tint` uniform buffer created in the constructor.
    std::array<std::uint8_t, 32> tint_{};
    std::array<std::uint8_t, 16> texels_{};
    Texture texture_;
    Buffer instances_, uniform_, corners_;
    BindGroup group_;
    RenderPipeline plain_pipeline_, msaa_pipeline_;
    RenderPassDescriptor msaa_pass_, plain_pass_;
};

}  // namespace vossmer::gpu::testing
