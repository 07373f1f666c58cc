#pragma once
// What a drawn frame of the main window leaves behind: the mounted trees and
// layouts that hit testing, the accessibility tree and the fast path read
// (`RenderCache`), what the next frame needs to know about the last full one
// (`LastFrame`), and the over-layer pass's scratch texture (`OverScratch`).

#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-gpu/gpu.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vossmer::ui {

// The overlay tree of the last frame: its hover hit, the mounted tree and its
// layout.
template <typename Msg>
struct OverlayCache {
    std::optional<std::size_t> hover;
    compositor::Mounted<Msg> mounted;
    compositor::ComputedLayout layout;
};

// The trees of the last full frame (or of a hit-test rebuild without drawing).
// The top tree for pointer lookups is the overlay tree when there is one.
template <typename Msg>
struct RenderCache {
    // The main-tree node that would receive the current drag's drop.
    std::optional<std::size_t> drag_target;
    std::optional<OverlayCache<Msg>> overlay;
    compositor::Mounted<Msg> mounted;
    compositor::ComputedLayout layout;
};

// Whether the last full frame recorded GPU work after rendering its scene.
// `not_drawn` means the render cache does not come from a drawn frame (no
// full frame since the GPU stack was made or rebuilt, or a cache built for hit
// testing); like `recorded`, it keeps the next frame off the fast path.
enum class GpuPasses : std::uint8_t { none = 0, recorded = 1, not_drawn = 2 };

// The size and flags of the last full frame of the main window.
struct LastFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Size, enter/exit or hero animations were still running.
    bool anims_live = false;
    bool ripples_live = false;
    bool overlay_shown = false;
    GpuPasses gpu_passes = GpuPasses::not_drawn;
    bool operator==(const LastFrame&) const = default;
};

// The over-layer pass's scratch texture (RGBA8, sampled, storage and render
// target), kept between frames and replaced when the size it must have changes.
struct OverScratch {
    gpu::Texture texture;
    gpu::TextureView view;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace vossmer::ui
