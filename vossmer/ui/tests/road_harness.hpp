#pragma once
// The redraw road headless: an application whose view and overlay a test
// sets, the runtime over the fake back end and the test GPU stack (scripted
// surface on the software adapter), a hook that runs right before every
// redraw, and the pixels of the last presented frame. The application's
// runtime is compiled once, in road_harness.cpp, for every test binary.

#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-compositor/view.hpp>
#include <vossmer-gpu/readback.hpp>
#include <vossmer-raster/paint.hpp>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "placed.hpp"

namespace vossmer::ui::road {

struct RoadMsg {
    std::string what;
    bool operator==(const RoadMsg&) const = default;
};

struct RoadModel {
    int version = 0;
    std::vector<std::string> seen;
};

using View = compositor::View<RoadMsg>;

// View and overlay come from the functions a test sets; both are counted.
struct RoadApp {
    using Model = RoadModel;
    using Msg = RoadMsg;

    static inline std::function<View(const Model&)> view_fn;
    static inline std::function<std::optional<View>(const Model&)> overlay_fn;
    static inline int view_calls = 0;
    static inline std::pair<double, double> size{160, 120};

    static Model init(const Handle<Msg>&) { return Model{}; }
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        ++model.version;
        model.seen.push_back(std::move(msg.what));
        return model;
    }
    static View view(const Model& model) {
        ++view_calls;
        return view_fn ? view_fn(model) : View();
    }
    static std::optional<View> view_overlay(const Model& model) {
        return overlay_fn ? overlay_fn(model) : std::nullopt;
    }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::string title() { return "road"; }
    static std::pair<double, double> window_size() { return size; }

    static void reset() {
        view_fn = nullptr;
        overlay_fn = nullptr;
        view_calls = 0;
        size = {160, 120};
    }
};

inline raster::Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return raster::Color::rgba8(r, g, b);
}

// A box placed at (x, y) of its parent, w × h, filled with `color`.
inline View box(float x, float y, float w, float h, std::optional<raster::Color> color = std::nullopt) {
    View v = test_views::placed<RoadMsg>(x, y, w, h);
    v.attrs.background = color;
    return v;
}

// The whole window, filled with `color`, holding `children`.
template <class... Children>
View screen(std::optional<raster::Color> color, Children&&... children) {
    View v;
    v.attrs.style.size = {layout::Dimension::percent(1.0f), layout::Dimension::percent(1.0f)};
    v.attrs.background = color;
    (v.child_views.push_back(std::forward<Children>(children)), ...);
    return v;
}

using Pixel = std::array<std::uint8_t, 4>;

struct Harness {
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    std::vector<std::string> log;
    EventLoop<RoadMsg> loop{std::move(owned)};
    std::unique_ptr<Runtime<RoadApp>> runtime;
    // Runs right before each redraw with the state and the redraw's number (from 0).
    std::function<void(RuntimeState<RoadApp>&, int)> before_redraw;
    int redraws = 0;

    Harness() {
        RoadApp::reset();
        gpu.record_into(log);
        gpu.time_rebuilds_with([this] { return fake.now(); });
        RuntimeProbe probe;
        probe.step = [this](std::string_view step) {
            if (step == "redraw") {
                if (before_redraw) before_redraw(*runtime->state(), redraws);
                ++redraws;
            }
            log.emplace_back(step);
        };
        runtime = std::make_unique<Runtime<RoadApp>>(loop.create_proxy(), gpu, std::move(probe));
    }
    ~Harness() {
        runtime.reset();
        RoadApp::reset();
    }

    RuntimeState<RoadApp>& state() { return *runtime->state(); }

    // One more redraw request, `delay` after the last timed batch.
    Harness& redraw_after(std::chrono::milliseconds delay) {
        fake.after(delay).push(WindowId{1}, RedrawRequested{});
        return *this;
    }
    void run() { ASSERT_TRUE(loop.run(*runtime)); }

    std::size_t count(std::string_view entry) const { return std::count(log.begin(), log.end(), entry); }

    // The pixels of the last presented frame (premultiplied RGBA).
    gpu::TextureData presented() {
        const auto& texture = gpu.journal().last_presented;
        EXPECT_TRUE(texture.has_value());
        auto data = gpu::read_texture(state().hal.device, state().hal.queue, *texture);
        EXPECT_TRUE(data.has_value()) << (data ? "" : data.error());
        return data ? std::move(*data) : gpu::TextureData{};
    }
    Pixel pixel(std::uint32_t x, std::uint32_t y) { return presented().rgba8(x, y); }
};

// Channel by channel within `tolerance`.
inline ::testing::AssertionResult near_pixel(const Pixel& actual, const Pixel& expected, int tolerance = 3) {
    for (std::size_t i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << ") expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ", " << int(expected[3]) << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace vossmer::ui::road

VOSSMER_UI_RUNTIME_EXTERN(vossmer::ui::road::RoadApp);
