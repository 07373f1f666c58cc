// Drawing: instanced indexed quads with multisampling, blending and a depth
// test; 3D texture sampling.
#include <gtest/gtest.h>

#include <cmath>

#include "gpu_fixture.hpp"
#include "vossmer-gpu-tests/shaders.hpp"
#include "vossmer-gpu/blitter.hpp"

namespace vossmer::gpu {
namespace {

namespace sh = vossmer_gpu_tests_shaders;
using testing::GpuTest;

// The fields match the instance attributes at byte offsets 0, 16 and 20 (locations 1, 2 and 3).
// Nine floats without padding make the instance stride 36 bytes.
struct Instance3 {
    float rect[4];
    float depth;
    float color[4];
};

// A tolerance of ±2 per channel allows for rounding in blending and in the multisample resolve.
void expect_near(std::array<std::uint8_t, 4> got, std::array<int, 4> want, const char* where) {
    SCOPED_TRACE(where);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[c], want[c], 2) << "channel " << c;
}

TEST_F(GpuTest, MultisampledBlendedDepthTestedQuadsResolveToExpectedPixels) {
    constexpr std::uint32_t W = 64, H = 64;
    Texture msaa = make_texture({W, H, 1}, TextureFormat::Rgba8Unorm, TextureUsages::render_attachment,
                                TextureDimension::D2, 4);
    Texture resolved = make_texture({W, H, 1}, TextureFormat::Rgba8Unorm,
                                    TextureUsages::render_attachment | TextureUsages::copy_src);
    // The depth attachment must use the same sample count as the colour target it is paired with.
    Texture depth = make_texture({W, H, 1}, TextureFormat::Depth32Float, TextureUsages::render_attachment,
                                 TextureDimension::D2, 4);

    ShaderModule vs = device.create_shader_module({"quads-vs", sh::quads_vert});
    ShaderModule fs = device.create_shader_module({"color-fs", sh::color_frag});
    PipelineLayout layout = device.create_pipeline_layout({"quads-pl", {}});
    RenderPipelineDescriptor desc;
    desc.label = "quads";
    desc.layout = layout;
    // Slot 0 steps per vertex: two floats, stride 8, location 0. Slot 1 steps per instance and
    // carries rect, depth and colour.
    desc.vertex = {vs,
                   "main",
                   {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}},
                    {sizeof(Instance3),
                     VertexStepMode::Instance,
                     {{VertexFormat::Float32x4, 0, 1},
                      {VertexFormat::Float32, 16, 2},
                      {VertexFormat::Float32x4, 20, 3}}}}};
    // Depth writes are on and the test is Less, so a fragment survives only if it is nearer than
    // what is already stored. Yellow at 0.9 therefore loses everywhere.
    desc.depth_stencil = DepthStencilState{TextureFormat::Depth32Float, true, CompareFunction::Less};
    desc.multisample.count = 4;
    desc.fragment = FragmentState{fs, "main", {{TextureFormat::Rgba8Unorm, BlendState::alpha_blending()}}};
    RenderPipeline pipeline = device.create_render_pipeline(desc);
    ASSERT_TRUE(pipeline.valid());

    const std::vector<float> corners{0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<std::uint16_t> indices{0, 1, 2, 0, 2, 3};
    // Clip space, y up: rows 0..31 of the target are the upper half (y > 0).
    const float edge = 50.5f / 32.0f - 1.0f;  // halfway through pixel column 50
    const std::vector<Instance3> instances{
        {{-1, -1, 0, 1}, 0.5f, {1, 0, 0, 1}},        // red, left half
        {{-1, -1, 1, 1}, 0.7f, {0, 0, 1, 1}},        // blue, everything, behind red
        {{-1, 0, 1, 1}, 0.2f, {0, 1, 0, 0.5f}},      // green, upper half, half transparent, in front
        {{edge, -1, 1, -0.5f}, 0.1f, {1, 1, 1, 1}},  // white, lower right corner, edge mid-pixel
        {{-1, -1, 1, 1}, 0.9f, {1, 1, 0, 1}},        // yellow, behind everything: never seen
    };
    Buffer vbuf = device.create_buffer_init("corners", BufferUsages::vertex, bytes_of(corners));
    Buffer ibuf = device.create_buffer_init("indices", BufferUsages::index, bytes_of(indices));
    Buffer inst = device.create_buffer_init("instances", BufferUsages::vertex, bytes_of(instances));

    CommandEncoder enc = device.create_command_encoder({"draw"});
    {
        RenderPassDescriptor pd;
        pd.label = "quads-pass";
        pd.color_attachments.push_back(
            RenderPassColorAttachment{msaa.create_view(),
                                      resolved.create_view(),
                                      {LoadOp<Color>::clear({0, 0, 0, 1}), StoreOp::Discard}});
        pd.depth_stencil_attachment = RenderPassDepthStencilAttachment{
            depth.create_view(), Operations<float>{LoadOp<float>::clear(1.0f)}};
        RenderPass pass = enc.begin_render_pass(pd);
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vbuf);
        pass.set_vertex_buffer(1, inst);
        pass.set_index_buffer(ibuf, IndexFormat::Uint16);
        // Six indices form two triangles, (0,1,2) and (0,2,3), making one unit quad. The quad is
        // drawn once per instance, in list order, which matters for blending.
        pass.draw_indexed(6, static_cast<std::uint32_t>(instances.size()));
    }
    queue.submit(enc.finish());

    auto img = read_texture(device, queue, resolved);
    ASSERT_TRUE(img) << img.error();
    // Row 48 lies in the lower half (rows 32..63) and column 8 in the left half. Red at depth 0.5
    // beats blue at 0.7.
    expect_near(img->rgba8(8, 48), {255, 0, 0, 255}, "lower left: red in front of blue");
    expect_near(img->rgba8(40, 40), {0, 0, 255, 255}, "lower right: blue");
    // Green is drawn after red and blue but is nearer (0.2), so it blends at alpha 0.5 over red:
    // about 128 red and 128 green.
    expect_near(img->rgba8(8, 8), {128, 128, 0, 255}, "upper left: green blended over red");
    expect_near(img->rgba8(40, 8), {0, 128, 128, 255}, "upper right: green blended over blue");
    // The white rect spans rows 48..63 (clip y from −0.5 down to −1) and starts at column 50.5, so
    // pixel (52,56) is fully inside.
    expect_near(img->rgba8(52, 56), {255, 255, 255, 255}, "white corner");
    expect_near(img->rgba8(48, 56), {0, 0, 255, 255}, "left of the white edge");
    // Two of the four samples of column 50 are covered by the white quad.
    expect_near(img->rgba8(50, 56), {128, 128, 255, 255}, "multisampled edge");
}

TEST_F(GpuTest, ViewportAndScissorLimitWhereAPassDraws) {
    constexpr std::uint32_t W = 64, H = 32;
    Texture target = make_texture({W, H, 1}, TextureFormat::Rgba8Unorm,
                                  TextureUsages::render_attachment | TextureUsages::copy_src);
    RenderPipelineDescriptor desc;
    desc.label = "flat-quads";
    desc.layout = device.create_pipeline_layout({"flat-pl", {}});
    desc.vertex = {device.create_shader_module({"quads-vs", sh::quads_vert}),
                   "main",
                   {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}},
                    {sizeof(Instance3),
                     VertexStepMode::Instance,
                     {{VertexFormat::Float32x4, 0, 1},
                      {VertexFormat::Float32, 16, 2},
                      {VertexFormat::Float32x4, 20, 3}}}}};
    desc.fragment = FragmentState{
        device.create_shader_module({"color-fs", sh::color_frag}), "main", {{TextureFormat::Rgba8Unorm}}};
    RenderPipeline pipeline = device.create_render_pipeline(desc);
    // Six corners make two triangles per instance without an index buffer.
    const std::vector<float> corners{0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    // The upper half of clip space in red, the lower half in blue.
    const std::vector<Instance3> halves{{{-1, 0, 1, 1}, 0, {1, 0, 0, 1}}, {{-1, -1, 1, 0}, 0, {0, 0, 1, 1}}};
    Buffer vbuf = device.create_buffer_init("corners", BufferUsages::vertex, bytes_of(corners));
    Buffer inst = device.create_buffer_init("halves", BufferUsages::vertex, bytes_of(halves));
    CommandEncoder enc = device.create_command_encoder();
    {
        RenderPass pass = enc.begin_render_pass(
            {"vp",
             {RenderPassColorAttachment{
                 target.create_view(), std::nullopt, {LoadOp<Color>::clear({0, 0, 0, 1})}}}});
        pass.set_pipeline(pipeline);
        pass.set_vertex_buffer(0, vbuf);
        pass.set_vertex_buffer(1, inst);
        // The viewport maps clip space onto pixels 16..47 by 8..23. Its upper half, rows 8..15,
        // gets red and its lower half, rows 16..23, gets blue.
        pass.set_viewport(16, 8, 32, 16, 0, 1);  // pixels 16..47 × 8..23
        // The scissor keeps columns 0..39 over the full height, cutting the viewport's columns
        // 40..47.
        pass.set_scissor_rect(0, 0, 40, 32);     // cuts columns 40..47
        pass.draw(6, 2);
    }
    queue.submit(enc.finish());
    auto img = read_texture(device, queue, target);
    ASSERT_TRUE(img) << img.error();
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            // Drawing happens only where the viewport and scissor overlap: columns 16..39, rows
            // 8..23.
            const bool inside = x >= 16 && x < 40 && y >= 8 && y < 24;
            const std::array<std::uint8_t, 4> want = !inside  ? std::array<std::uint8_t, 4>{0, 0, 0, 255}
                                                     : y < 16 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                                                              : std::array<std::uint8_t, 4>{0, 0, 255, 255};
            // ASSERT_EQ stops at the first wrong pixel instead of reporting up to 2048 failures.
            ASSERT_EQ(img->rgba8(x, y), want) << "pixel " << x << "," << y;
        }
}

TEST_F(GpuTest, ThreeDimensionalTexturesUploadAndSample) {
    constexpr std::uint32_t N = 4;
    Texture colors =
        make_texture({N, N, N}, TextureFormat::Rgba8Unorm,
                     TextureUsages::texture_binding | TextureUsages::copy_dst, TextureDimension::D3);
    Texture ids =
        make_texture({N, N, N}, TextureFormat::R32Uint,
                     TextureUsages::texture_binding | TextureUsages::copy_dst, TextureDimension::D3);
    std::vector<std::uint8_t> texels(N * N * N * 4);
    std::vector<std::uint32_t> id_values(N * N * N);
    for (std::uint32_t z = 0; z < N; ++z)
        for (std::uint32_t y = 0; y < N; ++y)
            for (std::uint32_t x = 0; x < N; ++x) {
                const std::uint32_t i = (z * N + y) * N + x;
                // x·60 reaches at most 180, so it fits in a byte.
                texels[i * 4 + 0] = static_cast<std::uint8_t>(x * 60);
                texels[i * 4 + 1] = static_cast<std::uint8_t>(y * 60);
                texels[i * 4 + 2] = static_cast<std::uint8_t>(z * 60);
                texels[i * 4 + 3] = 255;
                // Each texel's id is its linear index, from 0 to 63.
                id_values[i] = i;
            }
    // Both formats use 4 bytes per texel, so both uploads have N·4 = 16 bytes per row and N rows
    // per image.
    queue.write_texture({colors}, texels, {0, N * 4, N}, {N, N, N});
    queue.write_texture({ids}, bytes_of(id_values), {0, N * 4, N}, {N, N, N});

    // Binding 0 is the float colour volume, 1 the sampler, 2 the uniform parameters and 3 the
    // unsigned id volume, all read in the fragment stage.
    BindGroupLayout bgl = device.create_bind_group_layout(
        {"sample3d-bgl",
         {{0, ShaderStages::fragment,
           TextureBindingLayout{TextureSampleType::Float, TextureViewDimension::D3}},
          {1, ShaderStages::fragment, SamplerBindingLayout{}},
          {2, ShaderStages::fragment, BufferBindingLayout{}},
          {3, ShaderStages::fragment,
           TextureBindingLayout{TextureSampleType::Uint, TextureViewDimension::D3}}}});
    Sampler sampler = device.create_sampler({"nearest"});
    PipelineLayout layout = device.create_pipeline_layout({"sample3d-pl", {bgl}});
    RenderPipelineDescriptor desc;
    desc.label = "sample3d";
    desc.layout = layout;
    // The vertex stage takes no vertex buffers; draw(3) supplies the vertices for one triangle.
    desc.vertex = {device.create_shader_module({"fullscreen", sh::fullscreen_vert}), "main", {}};
    desc.fragment = FragmentState{
        device.create_shader_module({"sample3d", sh::sample3d_frag}), "main", {{TextureFormat::Rgba8Unorm}}};
    RenderPipeline pipeline = device.create_render_pipeline(desc);
    ASSERT_TRUE(pipeline.valid());

    Texture target = make_texture({N, N, 1}, TextureFormat::Rgba8Unorm,
                                  TextureUsages::render_attachment | TextureUsages::copy_src);
    for (std::uint32_t z = 0; z < N; ++z) {
        SCOPED_TRACE(::testing::Message() << "slice " << z);
        // w[0] is the normalised depth of the centre of slice z; for example, z = 1 gives 1.5/4 =
        // 0.375. The remaining three floats pad the uniform to 16 bytes.
        const std::vector<float> w{(z + 0.5f) / N, 0, 0, 0};
        Buffer params = device.create_buffer_init("params", BufferUsages::uniform, bytes_of(w));
        BindGroup group = device.create_bind_group(
            {"sample3d-bg",
             bgl,
             {{0, colors.create_view()}, {1, sampler}, {2, BufferBinding{params}}, {3, ids.create_view()}}});
        CommandEncoder enc = device.create_command_encoder();
        {
            RenderPass pass =
                enc.begin_render_pass({"sample3d-pass",
                                       {RenderPassColorAttachment{
                                           target.create_view(), std::nullopt, {LoadOp<Color>::clear({})}}}});
            pass.set_pipeline(pipeline);
            pass.set_bind_group(0, group);
            pass.draw(3);
        }
        queue.submit(enc.finish());
        auto img = read_texture(device, queue, target);
        ASSERT_TRUE(img) << img.error();
        for (std::uint32_t y = 0; y < N; ++y)
            for (std::uint32_t x = 0; x < N; ++x) {
                const std::uint32_t i = (z * N + y) * N + x;
                // The fourth channel must hold the id read from the R32Uint volume, not the colour
                // alpha of 255.
                EXPECT_EQ(img->rgba8(x, y),
                          (std::array<std::uint8_t, 4>{
                              static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 60),
                              static_cast<std::uint8_t>(z * 60), static_cast<std::uint8_t>(i)}))
                    << "texel " << x << "," << y;
            }
    }
}

TEST_F(GpuTest, BlitterCopiesPixelForPixelAcrossFormats) {
    constexpr std::uint32_t W = 7, H = 5;
    Texture src = make_texture({W, H, 1}, TextureFormat::Rgba8Unorm,
                               TextureUsages::texture_binding | TextureUsages::copy_dst);
    std::vector<std::uint8_t> pixels(W * H * 4);
    for (std::uint32_t i = 0; i < W * H; ++i) {
        // i·7 reaches at most 34·7 = 238, so it fits in a byte.
        pixels[i * 4 + 0] = static_cast<std::uint8_t>(i * 7);
        pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
        pixels[i * 4 + 2] = static_cast<std::uint8_t>(i * 3);
        pixels[i * 4 + 3] = 255;
    }
    queue.write_texture({src}, pixels, {0, W * 4, H}, {W, H, 1});
    for (TextureFormat format : {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm}) {
        SCOPED_TRACE(format_name(format));
        Texture dst =
            make_texture({W, H, 1}, format, TextureUsages::render_attachment | TextureUsages::copy_src);
        // A blitter is created for each target format; a falsy blitter fails the format at once.
        TextureBlitter blitter = TextureBlitter::create(device, format);
        ASSERT_TRUE(blitter);
        CommandEncoder enc = device.create_command_encoder();
        blitter.copy(device, enc, src.create_view(), dst.create_view());
        queue.submit(enc.finish());
        auto img = read_texture(device, queue, dst);
        ASSERT_TRUE(img) << img.error();
        // rgba8 returns the stored bytes in memory order. For a Bgra8 target, red therefore sits
        // in byte 2 and blue in byte 0, and the expected indices are swapped.
        const bool bgra = format == TextureFormat::Bgra8Unorm;
        for (std::uint32_t i = 0; i < W * H; ++i) {
            auto t = img->rgba8(i % W, i / W);
            EXPECT_EQ(t[bgra ? 2 : 0], pixels[i * 4 + 0]) << "pixel " << i;
            EXPECT_EQ(t[1], pixels[i * 4 + 1]) << "pixel " << i;
            EXPECT_EQ(t[bgra ? 0 : 2], pixels[i * 4 + 2]) << "pixel " << i;
        }
    }
}

}  // namespace
}  // namespace vossmer::gpu
