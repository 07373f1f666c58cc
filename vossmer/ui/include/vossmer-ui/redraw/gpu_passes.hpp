#pragma once
// The work a full frame records on the GPU after its scenes are rendered, in
// one command encoder ("vossmer-ui-gpu-paint"): backdrop blurs, node filters,
// GPU painters of the main tree and then of the overlay tree, the over-layer
// pass (content painted above everything into a cached scratch texture
// covering only the 32-pixel-aligned box of that content, composited into its
// place) and last the overlay's own texture. The caller submits the encoder
// only when it holds work.

#include <vossmer-ui/redraw/render_cache.hpp>

#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/node.hpp>
#include <vossmer-gpu/gpu.hpp>
#include <vossmer-hal/compositor_blur.hpp>
#include <vossmer-hal/compositor_color_filter.hpp>
#include <vossmer-hal/compositor_overlay.hpp>
#include <vossmer-hal/hal.hpp>
#include <vossmer-hal/surface.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vossmer::ui {

// The rectangle of the frame the over-layer pass covers.
struct OverClip {
    compositor::Rect rect;
    // The whole frame (no box, an empty clipped box, or VOSSMER_OVER_FULLFRAME).
    bool full = true;
    bool operator==(const OverClip&) const = default;
};

// The clip for the over-layer `box` in a width × height frame: the box's
// edges moved out to the 32-pixel grid and clamped to the frame; the full
// frame without a box, with `fullframe`, or when the clamped box is empty. A
// NaN edge takes the frame's edge; infinities clamp.
OverClip over_clip(std::optional<raster::Rect> box, std::uint32_t width, std::uint32_t height,
                   bool fullframe);

// "[over] recorte 64x32 en (0,0) — 0.4% del frame 800x600".
std::string over_clip_line(const OverClip& clip, std::uint32_t width, std::uint32_t height);

// A float in its shortest round-trip decimal form; "NaN", "inf", "-inf".
std::string decimal_corto(float value);

// "[3] 1→2" for each of the first six positions, within the common length,
// where the coordinates differ (NaN never equals).
std::vector<std::string> coord_changes(std::span<const float> before, std::span<const float> after);

// "[over] ACIERTO scratch 64x32 reusa=true cambió: nada | " and the like; a
// miss is written "falla  " so both words take seven characters.
std::string over_scratch_line(bool hit, std::uint32_t width, std::uint32_t height, bool reused,
                              std::span<const std::string> changed_streams,
                              std::span<const std::string> coordinate_changes);

// One laid-out tree as the passes read it.
struct PassTree {
    compositor::BaseNodes nodes;
    const compositor::ComputedLayout& layout;
    std::optional<std::size_t> hover;
    std::optional<std::size_t> drop_target;
};

// The GPU stack and the state of the over-layer pass that live across frames.
struct GpuPassStack {
    const hal::Hal& hal;
    hal::BlurCompositor& blur;
    hal::ColorFilterCompositor& color_filter;
    hal::OverlayCompositor& overlay;
    raster::Renderer& renderer;
    text::Typesetter& typesetter;
    std::optional<OverScratch>& over_scratch;
    std::optional<std::uint64_t>& over_huella;
    std::array<std::uint64_t, 6>& over_stream_hashes;
    std::vector<float>& over_coords;
};

// What the passes recorded, and the over-layer pass's profiler intervals (µs,
// measured only when `timed`).
struct GpuPassResult {
    gpu::CommandEncoder encoder;
    bool work = false;
    double over_paint = 0.0;
    double over_texture = 0.0;
    double over_raster = 0.0;
    bool over_cache_hit = false;
};

// Records every pass of one frame into a new encoder. `overlay_own_texture`
// says the overlay tree was rendered into the frame's overlay view, which its
// GPU painters then draw into and which is composited last.
GpuPassResult record_gpu_passes(GpuPassStack stack, const hal::Frame& frame, const PassTree& main,
                                const std::optional<PassTree>& overlay, bool overlay_own_texture, bool timed);

}  // namespace vossmer::ui
