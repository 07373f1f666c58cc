/*
 * Applies a 4 × 5 colour matrix to a rectangle of an RGBA8 texture in place, in two passes of the
 * same shader. The first pass reads the texture through the given matrix into a scratch texture of
 * the same size. The second copies the scratch back through the identity matrix. With this round
 * trip no pass samples the texture it renders into. Both passes are scissored to the same clipped
 * rectangle and load their targets, so pixels outside it stay as they were.
 */
#include "vossmer-hal/compositor_color_filter.hpp"

#include "compositor_passes.hpp"
#include "vossmer-hal/shaders.hpp"

namespace vossmer::hal {

namespace {

// The shader's uniform block: the four rows' weights, then the four biases.
struct ColorParams {
    float rows[4][4];
    float bias[4];
};
static_assert(sizeof(ColorParams) == 80);

// The matrix is read row-major, five values per row: four weights, then a bias. Row 1, for
// example, takes its weights from m[5..8] and its bias from m[9].
ColorParams params_of(const ColorMatrix& m) {
    ColorParams p{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            p.rows[row][col] = m[row * 5 + col];
        p.bias[row] = m[row * 5 + 4];
    }
    return p;
}

}  // namespace

ColorFilterCompositor::ColorFilterCompositor(const gpu::Device& device)
    : layout_(detail::source_layout(device, "vossmer-color-filter-bgl", gpu::ShaderStages::fragment)) {
    pipeline_ = detail::pass_pipeline(
        device, layout_,
        {"vossmer-color-filter-shader", "vossmer-color-filter-pl", "vossmer-color-filter-pipe",
         vossmer_hal_shaders::color_filter_vert, vossmer_hal_shaders::color_filter_frag, std::nullopt});
    sampler_ = detail::pass_sampler(device, "vossmer-color-filter-sampler", gpu::FilterMode::Nearest);
}

void ColorFilterCompositor::apply(const gpu::Device& device, const gpu::Queue& queue,
                                  gpu::CommandEncoder& encoder, const gpu::TextureView& view,
                                  std::uint32_t width, std::uint32_t height, const Rect& rect,
                                  const ColorMatrix& matrix) {
    // Unlike the blur, any matrix is accepted; only a zero-sized target or an empty clip skips the
    // work.
    if (width == 0 || height == 0) return;
    const auto clip = pixel_rect(rect, width, height);
    if (!clip) return;
    detail::ensure_scratch(device, scratch_, "vossmer-color-filter-scratch", width, height);

    const ColorParams apply_block = params_of(matrix);
    // The copy-back pass uses the same pipeline with an identity matrix, so it reproduces the
    // filtered scratch pixels unchanged.
    const ColorParams copy_block = params_of(identity_color_matrix);
    gpu::Buffer ubo_apply = detail::uniform_buffer(device, queue, "vossmer-color-filter-ubo-apply",
                                                   detail::bytes_of(apply_block));
    gpu::Buffer ubo_copy =
        detail::uniform_buffer(device, queue, "vossmer-color-filter-ubo-copy", detail::bytes_of(copy_block));
    gpu::BindGroup bg_apply =
        detail::source_group(device, "vossmer-color-filter-bg-apply", layout_, view, sampler_, ubo_apply);
    gpu::BindGroup bg_copy = detail::source_group(device, "vossmer-color-filter-bg-copy", layout_,
                                                  scratch_->view, sampler_, ubo_copy);

    detail::draw_fullscreen(encoder, "vossmer-color-filter-pass-apply", scratch_->view, pipeline_, bg_apply,
                            *clip);
    // Must come after the apply pass in the encoder: it reads what that pass wrote into the
    // scratch.
    detail::draw_fullscreen(encoder, "vossmer-color-filter-pass-copy", view, pipeline_, bg_copy, *clip);
}

}  // namespace vossmer::hal
