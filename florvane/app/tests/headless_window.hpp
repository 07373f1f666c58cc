#pragma once
// The fixture's application through the runtime's headless frame road: the
// fake windowing back end and the test GPU stack (a real device on the
// software adapter), over a model made beforehand. Frames are drawn one at a
// time, each a 60 Hz period after the last and waited for on the GPU, so a
// test or a benchmark can count what every frame costs.

#include "fixture_runtime.hpp"
#include "screen_fixture.hpp"

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace florvane::testing {

class HeadlessWindow {
  public:
    // The runtime resumed over `model` in a window of the application's size,
    // resized to `width` × `height` when they differ from it, with one frame
    // drawn.
    explicit HeadlessWindow(Model model, std::uint32_t width = 1120, std::uint32_t height = 720);
    ~HeadlessWindow();
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    // One frame a 60 Hz period after the last, until the GPU has done it.
    void frame();
    // `message` through the application's update, as a handler's would go.
    void dispatch(Msg message);

    vossmer::ui::RuntimeState<ScreenFixture>& state() { return *runtime_->state(); }
    const Model& model() { return *state().model; }

  private:
    std::unique_ptr<vossmer::ui::FakeBackend> owned_ = std::make_unique<vossmer::ui::FakeBackend>();
    vossmer::ui::FakeBackend& fake_ = *owned_;
    vossmer::ui::FakeGpuStack gpu_;
    vossmer::ui::EventLoop<Msg> loop_{std::move(owned_)};
    std::unique_ptr<vossmer::ui::Runtime<ScreenFixture>> runtime_;
};

// The process's resident memory now (VmRSS) and at its peak (VmHWM), in MB;
// none when /proc/self/status cannot be read or lacks the line.
std::optional<double> resident_mb();
std::optional<double> peak_resident_mb();

}  // namespace florvane::testing
