#pragma once
// A small application over the runtime, for its tests and for the demo
// executable they start. Its model notes its own release and every message
// it sees in a process-wide journal; `Demo::on_init` lets a test act inside
// `init` and `Demo::on_update` after every message. Its view is a fixed
// picture (a background, a rounded panel with border and shadow, a label, a
// button-like box and an over-layer badge) that the screen tests compare
// with a golden image.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-compositor/view.hpp>
#include <vossmer-layout/style.hpp>
#include <vossmer-raster/paint.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../placed.hpp"

namespace vossmer::ui::demo {

// What happened, in order; any thread.
class Journal {
  public:
    static Journal& get() {
        static Journal journal;
        return journal;
    }
    void note(std::string entry) {
        std::lock_guard lock(mutex_);
        if (mirror) mirror->push_back(entry);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    // Also receives every entry when set (a test's own record).
    std::vector<std::string>* mirror = nullptr;

  private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

struct DemoMsg {
    std::string what;
    bool operator==(const DemoMsg&) const = default;
};

// Notes "model released" once, when the live model (not a moved-from shell)
// goes.
struct DemoModel {
    std::vector<std::string> seen;
    bool live = true;

    DemoModel() = default;
    DemoModel(DemoModel&& other) noexcept
        : seen(std::move(other.seen)), live(std::exchange(other.live, false)) {}
    DemoModel& operator=(DemoModel&& other) noexcept {
        seen = std::move(other.seen);
        live = std::exchange(other.live, false);
        return *this;
    }
    ~DemoModel() {
        if (live) Journal::get().note("model released");
    }
};

using test_views::placed;

// The demo's picture for a 320 × 240 window.
template <typename Msg>
compositor::View<Msg> picture() {
    using compositor::View;
    const auto rgb = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return raster::Color::rgba8(r, g, b);
    };

    View<Msg> label = placed<Msg>(16, 14, 160, 28)
                          .text_aligned("Vossmer", 22.0f, rgb(30, 36, 48), text::TextAlignment::Start);
    View<Msg> button = placed<Msg>(16, 70, 110, 34)
                           .text_aligned("Aceptar", 15.0f, rgb(255, 255, 255), text::TextAlignment::Center);
    button.attrs.background = rgb(58, 120, 216);
    button.attrs.radius = 8.0;

    View<Msg> panel = placed<Msg>(24, 40, 220, 130)
                          .border(2.0, rgb(96, 112, 140))
                          .shadow({raster::Color::rgba8(0, 0, 0, 110), 6.0, 0.0, 4.0, 0.0});
    panel.attrs.background = rgb(236, 239, 244);
    panel.attrs.radius = 12.0;
    panel.child_views.push_back(std::move(label));
    panel.child_views.push_back(std::move(button));

    View<Msg> badge = placed<Msg>(226, 28, 36, 22)
                          .text_aligned("3", 14.0f, rgb(255, 255, 255), text::TextAlignment::Center);
    badge.attrs.background = rgb(220, 56, 64);
    badge.attrs.radius = 11.0;
    badge.attrs.over_layer = true;

    View<Msg> root;
    root.attrs.style.size = {layout::Dimension::percent(1.0f), layout::Dimension::percent(1.0f)};
    root.attrs.background = rgb(32, 38, 52);
    root.child_views.push_back(std::move(panel));
    root.child_views.push_back(std::move(badge));
    return root;
}

struct Demo {
    using Model = DemoModel;
    using Msg = DemoMsg;

    // Called inside `init` when set.
    static inline std::function<void(const Handle<Msg>&)> on_init;
    // Called with the new model after every message when set.
    static inline std::function<void(const Model&)> on_update;

    static Model init(const Handle<Msg>& handle) {
        Journal::get().note("init");
        if (on_init) on_init(handle);
        return Model{};
    }
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        Journal::get().note("update " + msg.what);
        model.seen.push_back(std::move(msg.what));
        if (on_update) on_update(model);
        return model;
    }
    static compositor::View<Msg> view(const Model&) { return picture<Msg>(); }
    static std::optional<compositor::View<Msg>> view_overlay(const Model&) { return std::nullopt; }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent&) { return std::nullopt; }
    static std::optional<Msg> on_file_drop(const Model&, std::filesystem::path path) {
        return Msg{"drop " + path.string()};
    }
    static std::string title() { return "vossmer demo"; }
    static std::pair<double, double> window_size() { return {320, 240}; }
};

}  // namespace vossmer::ui::demo

// Compiled once, in demo_runtime.cpp, for the demo program and the tests.
VOSSMER_UI_RUNTIME_EXTERN(vossmer::ui::demo::Demo);
