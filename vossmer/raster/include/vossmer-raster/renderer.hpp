#pragma once
// The scene renderer: replays a recorded scene onto a CPU image with Cairo and
// hands the pixels on. It keeps the list of image ids it has announced, so that
// an image seen for the first time has its pixels read again. It skips the
// replay when the scene, the size and the base colour equal the last render's,
// and otherwise draws again only the places where the scene's draw objects
// changed.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "vossmer-gpu/gpu.hpp"
#include "vossmer-raster/paint.hpp"
#include "vossmer-raster/raster_error.hpp"
#include "vossmer-raster/scene.hpp"

namespace vossmer::raster {

// The pixels of the last render: premultiplied BGRA bytes (Cairo's ARGB32 on a
// little-endian machine), rows `stride` bytes apart. Valid until the next render.
struct PixelsView {
    const std::uint8_t* data = nullptr;
    int stride = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // The pixel at (x, y) as premultiplied R, G, B, A bytes.
    std::array<std::uint8_t, 4> rgba(std::uint32_t x, std::uint32_t y) const;
};

// What a caller knows of a target's pixels when it renders into it again.
enum class TargetPixels {
    // Something else may have drawn into it since this renderer last did.
    unknown,
    // Nothing but this renderer has drawn into it since its last render into
    // it: when that render left the picture whole and the scene, size and base
    // are unchanged, the target already shows it and nothing is submitted.
    untouched,
};

class Renderer {
  public:
    // A renderer that can draw into textures of `device`. Fails with
    // RasterError::Init when the device refuses what the upload needs.
    [[nodiscard]] static std::expected<Renderer, RasterError> create(const gpu::Device& device);
    // The same on a GPU context: anything with a `device` (the runtime's Hal).
    template <class Context>
    static auto create(const Context& context) -> decltype(create(context.device)) {
        return create(context.device);
    }

    // A renderer for CPU pictures only (render_to_pixels); render_to_view then fails.
    Renderer();
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // Announces the scene's images, then draws it over `base` (straight alpha)
    // into the renderer's CPU image of width × height. Fails with
    // RasterError::Render on a zero or too large size or a Cairo failure; the
    // seen-image list keeps what was announced before the failure.
    [[nodiscard]] std::expected<PixelsView, RasterError> render_to_pixels(const Scene& scene,
                                                                          std::uint32_t width,
                                                                          std::uint32_t height, Color base);

    // Renders the scene as render_to_pixels does and uploads what changed into
    // `target` (a render attachment of width × height, RGBA8 or BGRA8): the
    // target receives premultiplied colours in its own channel order. The work
    // is submitted on `queue`; none is when `pixels` says the target is
    // untouched and it already holds this picture. Fails with
    // RasterError::Render on a bad size, a renderer made without this device,
    // a GPU error or a lost device.
    [[nodiscard]] std::expected<void, RasterError> render_to_view(
        const gpu::Device& device, const gpu::Queue& queue, const Scene& scene,
        const gpu::TextureView& target, std::uint32_t width, std::uint32_t height, Color base,
        TargetPixels pixels = TargetPixels::unknown);

    // render_to_view into a frame: anything with `target_view`, `width` and
    // `height`, on a context with `device` and `queue`.
    template <class Context, class Frame>
    [[nodiscard]] std::expected<void, RasterError> render(const Context& context, const Scene& scene,
                                                          const Frame& frame, Color base,
                                                          TargetPixels pixels = TargetPixels::unknown) {
        return render_to_view(context.device, context.queue, scene, frame.target_view, frame.width,
                              frame.height, base, pixels);
    }

    // Image data ids announced so far, in the order they were first seen.
    const std::vector<std::uint64_t>& seen_images() const;
    // True when the last render found the scene unchanged and kept its pixels.
    bool last_render_skipped() const;
    // True when the last render into a view submitted nothing: the target
    // was untouched and already held the picture.
    bool last_upload_skipped() const;
    // How many pixels the last render drew: all of them after a change of size
    // or base colour or a large change, only the changed places otherwise, 0
    // when it was skipped.
    std::uint64_t last_redrawn_pixels() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vossmer::raster
