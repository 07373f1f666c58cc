#pragma once
// An application for the input tests of the runtime: its main and overlay
// views are whatever the test sets, its keys and messages are noted in order
// with the instant of the loop's clock they arrived at, and it counts its
// view builds. State is process-wide (static members): one test at a time.
// Its runtime is compiled once, in input_app.cpp, for every test binary.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/runtime.hpp>

#include <vossmer-compositor/view.hpp>
#include <vossmer-input/key_event.hpp>
#include <vossmer-layout/style.hpp>
#include <vossmer-motion/tween.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "placed.hpp"

namespace vossmer::ui::input_test {

struct InputMsg {
    std::string what;
    bool operator==(const InputMsg&) const = default;
};

struct InputModel {
    std::vector<std::string> seen;
};

using InputView = compositor::View<InputMsg>;

// A key as `on_key` saw it, with the loop time since the start.
struct SeenKey {
    std::chrono::milliseconds at{};
    input::KeyEvent key;
};

struct InputApp {
    using Model = InputModel;
    using Msg = InputMsg;

    static inline std::function<InputView(const Model&)> main_view;
    static inline std::function<std::optional<InputView>(const Model&)> overlay_view;
    // What `on_key` answers (none when unset).
    static inline std::function<std::optional<Msg>(const input::KeyEvent&)> key_answer;
    // The loop's clock and its start, for the instants of `keys`.
    static inline std::function<motion::Clock::time_point()> clock;
    static inline motion::Clock::time_point start{};

    static inline std::vector<SeenKey> keys;
    // "what@ms" per message, in order.
    static inline std::vector<std::string> updates;
    static inline int views = 0;

    static void reset() {
        main_view = nullptr;
        overlay_view = nullptr;
        key_answer = nullptr;
        clock = nullptr;
        keys.clear();
        updates.clear();
        views = 0;
    }

    static Model init(const Handle<Msg>&) { return Model{}; }
    // Notes "what@ms" with the loop time since the start.
    static Model update(Model model, Msg msg, const Handle<Msg>&) {
        updates.push_back(msg.what + "@" + std::to_string(since_start().count()));
        model.seen.push_back(std::move(msg.what));
        return model;
    }
    static InputView view(const Model& model) {
        ++views;
        return main_view ? main_view(model) : InputView();
    }
    static std::optional<InputView> view_overlay(const Model& model) {
        return overlay_view ? overlay_view(model) : std::nullopt;
    }
    static std::chrono::milliseconds since_start() {
        const auto now = clock ? clock() : start;
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
    }
    static std::optional<Msg> on_key(const Model&, const input::KeyEvent& key) {
        keys.push_back({since_start(), key});
        return key_answer ? key_answer(key) : std::nullopt;
    }
    static std::string title() { return "vossmer input"; }
    static std::pair<double, double> window_size() { return {320, 240}; }
};

// A view placed at (x, y) with the size (w, h) inside its parent.
inline InputView box(float x, float y, float w, float h) {
    return test_views::placed<InputMsg>(x, y, w, h);
}

// The root: the whole window, holding `children`.
template <typename... Views>
InputView root(Views&&... children) {
    InputView view = box(0, 0, 320, 240);
    (view.child_views.push_back(std::forward<Views>(children)), ...);
    return view;
}

}  // namespace vossmer::ui::input_test

VOSSMER_UI_RUNTIME_EXTERN(vossmer::ui::input_test::InputApp);
