#pragma once
// Handlers a view carries: shared, immutable callables. Copying a view or a
// node shares them; replacing one releases the view's reference.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "vossmer-compositor/rect.hpp"

namespace vossmer::gpu {
class CommandEncoder;
class Device;
class Queue;
class TextureView;
}  // namespace vossmer::gpu
namespace vossmer::raster {
class Scene;
}
namespace vossmer::text {
class Typesetter;
}

namespace vossmer::compositor {

// A shared handler; null when the slot is empty.
template <typename Signature>
using Handler = std::shared_ptr<const std::function<Signature>>;

// Wraps a callable into a handler; a handler given as such is shared.
template <typename Signature, typename F>
Handler<Signature> make_handler(F&& f) {
    if constexpr (std::is_same_v<std::remove_cvref_t<F>, Handler<Signature>>)
        return std::forward<F>(f);
    else
        return std::make_shared<const std::function<Signature>>(std::forward<F>(f));
}

// Paints inside the node's rect into the scene being built (also the
// over-layer painter's signature).
using PainterFn = void(raster::Scene& scene, text::Typesetter& typesetter, const Rect& rect);
using Painter = Handler<PainterFn>;

// Draws on the frame with the GPU after the scene is rendered.
using GpuPainterFn = void(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                          const gpu::TextureView& target, const Rect& rect, std::uint32_t target_width,
                          std::uint32_t target_height);
using GpuPainter = Handler<GpuPainterFn>;

// Phase of a pinch or rotation gesture.
enum class GesturePhase : std::uint8_t { started = 0, changed = 1, ended = 2 };

}  // namespace vossmer::compositor
