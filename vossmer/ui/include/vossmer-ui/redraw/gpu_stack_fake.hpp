#pragma once
// The GPU seam of the runtime's tests: a real headless context on the
// software adapter, a scripted surface whose frames are offscreen RGBA8
// textures of its size, and any step failing on request. Every step and
// present is recorded in `steps()`, which a test may share with its own
// record of the start-up.

#include <vossmer-ui/redraw/gpu_stack.hpp>

#include <vossmer-gpu/gpu.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossmer::ui {

class FakeGpuStack final : public GpuStack {
  public:
    // What the surfaces made since the start have done; shared by all of them.
    struct Journal {
        // "context", "surface 800x600", "renderer", "rebuild", "present 800x600",
        // "present dropped" (after a device loss),
        // "release", "resize 10x20": the record `steps` points at.
        std::vector<std::string> own_steps;
        std::vector<std::string>* steps = &own_steps;
        // Answers of the next acquires, in order; an empty script gives frames.
        std::deque<std::optional<hal::SurfaceError>> acquire_script;
        // The texture of the last presented frame.
        std::optional<gpu::Texture> last_presented;
        std::size_t presents = 0;
    };

    FakeGpuStack();
    ~FakeGpuStack() override;

    // Steps go to `steps` instead of the stack's own record.
    void record_into(std::vector<std::string>& steps) { journal_->steps = &steps; }
    const std::vector<std::string>& steps() const { return *journal_->steps; }

    // The next call of the step fails with this error.
    void fail_context(hal::HalError error) { context_error_ = std::move(error); }
    void fail_surface(hal::HalError error) { surface_error_ = std::move(error); }
    void fail_renderer(raster::RasterError error) { renderer_error_ = std::move(error); }
    // The next `times` rebuilds fail with this error.
    void fail_rebuild(hal::HalError error, std::size_t times = 1) {
        rebuild_error_ = std::move(error);
        rebuild_failures_left_ = times;
    }
    // The clock read at every rebuild attempt (none: attempts are not timed).
    void time_rebuilds_with(std::function<std::chrono::steady_clock::time_point()> clock) {
        clock_ = std::move(clock);
    }
    // The instants of the rebuild attempts so far, on that clock.
    const std::vector<std::chrono::steady_clock::time_point>& rebuild_attempts() const {
        return rebuild_attempts_;
    }

    // Answers for the next acquires of every surface.
    void script_acquire(std::optional<hal::SurfaceError> answer) {
        journal_->acquire_script.push_back(std::move(answer));
    }
    Journal& journal() { return *journal_; }

    [[nodiscard]] std::expected<hal::Hal, hal::HalError> create_context() override;
    [[nodiscard]] std::expected<std::unique_ptr<RuntimeSurface>, hal::HalError> create_surface(
        const hal::Hal& hal, const Window& window) override;
    [[nodiscard]] std::expected<raster::Renderer, raster::RasterError> create_renderer(
        const hal::Hal& hal) override;
    [[nodiscard]] std::expected<std::pair<hal::Hal, std::unique_ptr<RuntimeSurface>>, hal::HalError>
    rebuild_for_window(const Window& window) override;

  private:
    std::shared_ptr<Journal> journal_;
    std::optional<hal::HalError> context_error_;
    std::optional<hal::HalError> surface_error_;
    std::optional<raster::RasterError> renderer_error_;
    std::optional<hal::HalError> rebuild_error_;
    std::size_t rebuild_failures_left_ = 0;
    std::function<std::chrono::steady_clock::time_point()> clock_;
    std::vector<std::chrono::steady_clock::time_point> rebuild_attempts_;
};

}  // namespace vossmer::ui
