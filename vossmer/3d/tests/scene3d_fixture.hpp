#pragma once
// Small targets on the software adapter for the mesh, sprite, sky and line
// drawers: a colour target filled with one colour, a readable depth texture,
// a pass over both, and the pixel where a world point lands.

#include <vossmer-3d/camera.hpp>

#include <vossmer-gpu/readback.hpp>

#include <array>
#include <cstdlib>

#include "gpu_fixture.hpp"

namespace vossmer::v3d::testing {

using Pixel = std::array<std::uint8_t, 4>;
inline constexpr Pixel kMagenta{255, 0, 255, 255};

inline int distance(Pixel a, Pixel b) {
    int worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

class DrawTest : public gpu::testing::GpuTest {
  protected:
    static constexpr gpu::TextureFormat kFormat = gpu::TextureFormat::Rgba8Unorm;

    gpu::Texture target(std::uint32_t w, std::uint32_t h, gpu::Color fill = {1, 0, 1, 1}) {
        gpu::Texture t = make_texture({w, h, 1}, kFormat,
                                      gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_src);
        gpu::CommandEncoder enc = device.create_command_encoder();
        gpu::RenderPass pass = enc.begin_render_pass(
            {"fill",
             {gpu::RenderPassColorAttachment{
                 t.create_view(), std::nullopt, {gpu::LoadOp<gpu::Color>::clear(fill), gpu::StoreOp::Store}}},
             std::nullopt});
        pass.end();
        queue.submit(enc.finish());
        return t;
    }

    gpu::Texture depth_texture(std::uint32_t w, std::uint32_t h) {
        return make_texture({w, h, 1}, gpu::TextureFormat::Depth32Float,
                            gpu::TextureUsages::render_attachment | gpu::TextureUsages::copy_src);
    }

    // Records `body` into one pass over the target and the depth texture; the
    // depth is cleared to `clear_depth`, or loaded when it is negative.
    template <class Body>
    void pass(const gpu::Texture& color, const gpu::Texture& depth, float clear_depth, Body body) {
        gpu::CommandEncoder enc = device.create_command_encoder();
        const auto load =
            clear_depth < 0 ? gpu::LoadOp<float>::load() : gpu::LoadOp<float>::clear(clear_depth);
        gpu::RenderPass p = enc.begin_render_pass(
            {"test-pass",
             {gpu::RenderPassColorAttachment{color.create_view(), std::nullopt, {}}},
             gpu::RenderPassDepthStencilAttachment{depth.create_view(),
                                                   gpu::Operations<float>{load, gpu::StoreOp::Store}}});
        body(p);
        p.end();
        queue.submit(enc.finish());
    }

    template <class Record>
    gpu::TextureData frame(const gpu::Texture& t, Record record) {
        gpu::CommandEncoder enc = device.create_command_encoder();
        record(enc, t.create_view());
        queue.submit(enc.finish());
        return read(t);
    }

    gpu::TextureData read(const gpu::Texture& t) {
        auto data = gpu::read_texture(device, queue, t);
        if (!data) {
            ADD_FAILURE() << data.error();
            std::abort();
        }
        return std::move(*data);
    }

    // The pixel where a world point lands for this camera and target size.
    static std::array<std::uint32_t, 2> pixel_of(const Camera3d& camera, Vec3 p, std::uint32_t w,
                                                 std::uint32_t h) {
        const Vec4 clip = camera.view_proj(float(w) / float(h)) * Vec4{p.x, p.y, p.z, 1.0f};
        return {static_cast<std::uint32_t>((clip.x / clip.w + 1.0f) * 0.5f * float(w)),
                static_cast<std::uint32_t>((1.0f - clip.y / clip.w) * 0.5f * float(h))};
    }

    static bool untouched(const gpu::TextureData& d, Pixel fill = kMagenta) {
        for (std::uint32_t y = 0; y < d.size.height; ++y)
            for (std::uint32_t x = 0; x < d.size.width; ++x)
                if (d.rgba8(x, y) != fill) return false;
        return true;
    }
};

}  // namespace vossmer::v3d::testing
