/*
 * Drives the screen fixture through the runtime without a real window. The constructor hands the
 * runtime a prepared model instead of its own first model, resumes it, and resizes only when the
 * requested size differs from the application's; it then draws one frame. Each frame advances the
 * fake clock 16 ms, redraws at that instant and waits until the device is idle. Separately, memory
 * figures are read from /proc/self/status.
 */
#include "headless_window.hpp"

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace florvane::testing {

using namespace std::chrono_literals;

HeadlessWindow::HeadlessWindow(Model model, std::uint32_t width, std::uint32_t height) {
    runtime_ = std::make_unique<vossmer::ui::Runtime<ScreenFixture>>(
        loop_.create_proxy(), gpu_, vossmer::ui::RuntimeProbe{},
        [first = std::move(model)](const AppHandle&) mutable { return std::move(first); });
    runtime_->resumed(loop_.active());
    const auto [w, h] = ScreenFixture::window_size();
    if (static_cast<double>(width) != w || static_cast<double>(height) != h)
        runtime_->window_event(loop_.active(), state().window.id(), vossmer::ui::Resized{{width, height}});
    frame();
}

HeadlessWindow::~HeadlessWindow() = default;

void HeadlessWindow::frame() {
    fake_.advance(16ms);
    vossmer::ui::handle_redraw(state(), runtime_->handle(), fake_.now());
    state().hal.device.wait_idle();
}

void HeadlessWindow::dispatch(Msg message) {
    runtime_->dispatch_model(std::move(message));
}

namespace {

// A "Vm…:  123 kB" line of /proc/self/status in MB; none when missing.
std::optional<double> status_mb(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key)) return std::stod(line.substr(key.size())) / 1024.0;
    return std::nullopt;
}

}  // namespace

std::optional<double> resident_mb() {
    return status_mb("VmRSS:");
}
std::optional<double> peak_resident_mb() {
    return status_mb("VmHWM:");
}

}  // namespace florvane::testing
