#pragma once
// Presentation surfaces: a window's VkSurfaceKHR and its swapchain, in the
// WebGPU shape (configure, get_current_texture, present).
//
// A surface texture dropped without being presented is kept by the surface and
// handed out again by the next get_current_texture, because Vulkan cannot give
// an acquired image back: abandoned frames never exhaust the swapchain.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "vossmer-gpu/gpu.hpp"

namespace vossmer::gpu {

struct SurfaceCapabilities {
    std::vector<TextureFormat> formats{};  // in the order the driver reports them
    std::vector<PresentMode> present_modes{};
    std::vector<CompositeAlphaMode> alpha_modes{};
};

struct SurfaceConfiguration {
    TextureUsages usage = TextureUsages::render_attachment;
    TextureFormat format = TextureFormat::Bgra8Unorm;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    PresentMode present_mode = PresentMode::Fifo;
    std::uint32_t desired_maximum_frame_latency = 2;
    CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
};

enum class SurfaceStatus : std::uint8_t { Good, Suboptimal, Timeout, Outdated, Lost, Occluded, Validation };
std::string_view surface_status_name(SurfaceStatus s);

class SurfaceTexture;

class Surface {
  public:
    Surface() = default;
    SurfaceCapabilities capabilities(const Adapter& adapter) const;
    // Creates or recreates the swapchain; errors go to the device's error
    // scopes or its handler (as validation errors).
    void configure(const Device& device, const SurfaceConfiguration& config) const;
    // The next image to draw into. Outdated and Lost carry no texture.
    std::pair<SurfaceStatus, SurfaceTexture> get_current_texture() const;
    // Test hook: the next get_current_texture answers `status` (Outdated,
    // Lost, Timeout...) without asking the driver.
    void simulate_next_status(SurfaceStatus status) const;
    explicit operator bool() const { return impl_ != nullptr; }

    std::shared_ptr<detail::SurfaceImpl> impl_{};
};

// One acquired swapchain image. `present` shows it; dropping it abandons it.
class SurfaceTexture {
  public:
    SurfaceTexture() = default;
    SurfaceTexture(SurfaceTexture&&) noexcept;
    SurfaceTexture& operator=(SurfaceTexture&&) noexcept;
    SurfaceTexture(const SurfaceTexture&) = delete;
    SurfaceTexture& operator=(const SurfaceTexture&) = delete;
    ~SurfaceTexture();

    const Texture& texture() const { return texture_; }
    bool suboptimal() const { return suboptimal_; }
    // Presents through the surface's device queue. Returns the status of the
    // present (Good, Suboptimal, Outdated, Lost).
    SurfaceStatus present();
    explicit operator bool() const { return surface_ != nullptr; }

  private:
    friend class Surface;
    void abandon();
    std::shared_ptr<detail::SurfaceImpl> surface_{};
    Texture texture_{};
    std::uint32_t index_ = 0;
    bool suboptimal_ = false;
};

}  // namespace vossmer::gpu
