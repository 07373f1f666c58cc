#include "florvane-canvas/paint.hpp"

#include <mutex>
#include <optional>

namespace florvane {

const vossmer::raster::GpuPipelines& pipelines_for(const vossmer::gpu::Device& device) {
    static std::mutex mutex;
    static std::optional<vossmer::raster::GpuPipelines> pipelines;
    const std::lock_guard lock(mutex);
    // The kept pipelines hold their device, so a device made later (after a
    // loss) never compares equal to theirs.
    if (!pipelines || !(pipelines->device() == device))
        pipelines.emplace(device, vossmer::gpu::TextureFormat::Rgba8Unorm);
    return *pipelines;
}

}  // namespace florvane
