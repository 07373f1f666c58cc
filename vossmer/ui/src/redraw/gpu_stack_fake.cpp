/*
 * A scripted GPU stack for tests. Each create step and each rebuild writes a step string into a
 * journal that all its surfaces share, and it can return a preset error from its slot once.
 * Surfaces made here hand out offscreen frames at the window's size. They take per-acquire answers
 * from the journal's script and log every resize, present and release to that same journal. A
 * device-loss flag seen at present drops that frame, and every later acquire on that surface fails
 * with DeviceLost. rebuild_for_window can fail a set number of times with one error before it
 * builds a fresh context and surface.
 */
#include "vossmer-ui/redraw/gpu_stack_fake.hpp"

#include <fmt/format.h>
#include <algorithm>

namespace vossmer::ui {
namespace {

// Gives "WxH" text, so 800 and 600 become "800x600"; every sized journal step uses it.
std::string size_text(std::uint32_t width, std::uint32_t height) {
    return fmt::format("{}x{}", width, height);
}

// Frames are offscreen textures of the configured size, recreated on resize.
class ScriptedSurface final : public RuntimeSurface {
  public:
    ScriptedSurface(const hal::Hal& hal, PhysicalSize size, std::shared_ptr<FakeGpuStack::Journal> journal)
        : device_(hal.device), journal_(std::move(journal)) {
        configure(size.width, size.height);
    }

    void resize(std::uint32_t width, std::uint32_t height) override {
        configure(width, height);
        // Logs the size after clamping, so resize(0, 0) is journaled as "resize 1x1".
        journal_->steps->push_back("resize " + size_text(size_.width, size_.height));
    }

    [[nodiscard]] std::expected<hal::Frame, hal::SurfaceError> acquire() override {
        // Checked before the script, so a released or lost surface keeps failing without using up
        // any scripted answer.
        if (released_ || lost_)
            return std::unexpected(hal::SurfaceError{hal::SurfaceErrorKind::DeviceLost, {}});
        // Each acquire pops one scripted entry. An empty entry lets this acquire succeed, and an
        // engaged one is returned as the error. Once the script is empty, every acquire that
        // passes the check above succeeds.
        if (!journal_->acquire_script.empty()) {
            auto answer = std::move(journal_->acquire_script.front());
            journal_->acquire_script.pop_front();
            if (answer) return std::unexpected(std::move(*answer));
        }
        hal::Frame frame;
        frame.target_view = target_.view;
        frame.overlay_view = overlay_.view;
        frame.width = size_.width;
        frame.height = size_.height;
        return frame;
    }

    // Takes the device-loss record as the window surface does: a frame presented
    // after a loss is dropped and later acquires answer DeviceLost.
    void present(hal::Frame frame, const hal::Hal&) override {
        // The exchange clears the process-wide flag, so only one present sees a given loss; the
        // surface then remembers it in lost_.
        if (hal::DEVICE_PERDIDO.exchange(false)) {
            lost_ = true;
            journal_->steps->push_back("present dropped");
            return;
        }
        ++journal_->presents;
        journal_->last_presented = target_.texture;
        journal_->steps->push_back("present " + size_text(frame.width, frame.height));
    }

    void release_native() override {
        released_ = true;
        journal_->steps->push_back("release");
    }

    PhysicalSize configured_size() const override { return size_; }

  private:
    void configure(std::uint32_t width, std::uint32_t height) {
        // A zero width or height is raised to 1, so the intermediates are never zero-sized. Both
        // textures are rebuilt on every configure, including the one in the constructor.
        size_ = {std::max(width, 1u), std::max(height, 1u)};
        target_ = hal::create_intermediate(device_, size_.width, size_.height);
        overlay_ = hal::create_intermediate(device_, size_.width, size_.height);
    }

    gpu::Device device_;
    std::shared_ptr<FakeGpuStack::Journal> journal_;
    PhysicalSize size_;
    hal::Intermedia target_;
    hal::Intermedia overlay_;
    bool released_ = false;
    bool lost_ = false;
};

// Moves the value out and then resets the slot, since a moved-from optional stays engaged. This
// makes a preset error one-shot: the first call gets it and later calls get nothing.
template <class E>
std::optional<E> take(std::optional<E>& slot) {
    auto taken = std::move(slot);
    slot.reset();
    return taken;
}

}  // namespace

FakeGpuStack::FakeGpuStack() : journal_(std::make_shared<Journal>()) {}
FakeGpuStack::~FakeGpuStack() = default;

std::expected<hal::Hal, hal::HalError> FakeGpuStack::create_context() {
    journal_->steps->push_back("context");
    if (auto error = take(context_error_)) return std::unexpected(std::move(*error));
    return hal::Hal::new_inner();
}

std::expected<std::unique_ptr<RuntimeSurface>, hal::HalError> FakeGpuStack::create_surface(
    const hal::Hal& hal, const Window& window) {
    const PhysicalSize size = window.physical_size();
    journal_->steps->push_back("surface " + size_text(size.width, size.height));
    if (auto error = take(surface_error_)) return std::unexpected(std::move(*error));
    return std::make_unique<ScriptedSurface>(hal, size, journal_);
}

std::expected<raster::Renderer, raster::RasterError> FakeGpuStack::create_renderer(const hal::Hal& hal) {
    journal_->steps->push_back("renderer");
    if (auto error = take(renderer_error_)) return std::unexpected(std::move(*error));
    return raster::Renderer::create(hal.device);
}

std::expected<std::pair<hal::Hal, std::unique_ptr<RuntimeSurface>>, hal::HalError>
FakeGpuStack::rebuild_for_window(const Window& window) {
    journal_->steps->push_back("rebuild");
    // With a clock set, the time of every attempt is recorded, including the failing ones.
    if (clock_) rebuild_attempts_.push_back(clock_());
    // Trace with rebuild_failures_left_ = 2: the first call drops the count to 1 and returns a
    // copy of the error. The second drops it to 0, takes the error and clears the slot. The third
    // call gets past this block and builds.
    if (rebuild_error_ && rebuild_failures_left_ > 0) {
        if (--rebuild_failures_left_ == 0) return std::unexpected(*take(rebuild_error_));
        return std::unexpected(*rebuild_error_);
    }
    auto hal = hal::Hal::new_inner();
    if (!hal) return std::unexpected(std::move(hal.error()));
    std::unique_ptr<RuntimeSurface> surface =
        std::make_unique<ScriptedSurface>(*hal, window.physical_size(), journal_);
    return std::pair{std::move(*hal), std::move(surface)};
}

}  // namespace vossmer::ui
