#pragma once
// The GPU painter's work, behind `canvas_gpu_painter`.

#include <florvane-render-plan/plan.hpp>

#include <vossmer-compositor/rect.hpp>
#include <vossmer-gpu/gpu.hpp>

#include <cstdint>
#include <memory>

namespace florvane::detail {

// Composites the map of `plan` (not null) over `target` inside the node's
// scissor, reusing the kept texture when it was drawn for the same plan, pan,
// node rectangle, target size and device (see `canvas_gpu_painter`).
void paint_map_gpu(const std::shared_ptr<const RenderPlan>& plan, float pan_x, float pan_y,
                   const vossmer::gpu::Device& device, const vossmer::gpu::Queue& queue,
                   vossmer::gpu::CommandEncoder& encoder, const vossmer::gpu::TextureView& target,
                   const vossmer::compositor::Rect& rect, std::uint32_t target_width,
                   std::uint32_t target_height);

}  // namespace florvane::detail
