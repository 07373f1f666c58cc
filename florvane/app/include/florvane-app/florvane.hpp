#pragma once
// The application as the UI runtime runs it: static members only, over the
// `Model` and `Msg` of this library. The default file-drop and secondary-window
// handling of the runtime's contract stand.

#include <florvane-app/model.hpp>
#include <florvane-app/msg.hpp>
#include <florvane-app/update.hpp>
#include <florvane-app/window_size.hpp>
#include <vossmer-compositor/view.hpp>
#include <vossmer-input/key_event.hpp>

#include <optional>
#include <string>
#include <utility>

namespace florvane {

class FirstModelAhead;

struct Florvane {
    using Model = florvane::Model;
    using Msg = florvane::Msg;

    // Starts the 90 ms tick, builds the first model with the system clipboard
    // and starts the configuration watcher (none, after one line on standard
    // error, when it cannot start).
    static Model init(const AppHandle& handle);
    // The same start over the model `ahead` made while the window opened.
    static Model init_from(FirstModelAhead& ahead, const AppHandle& handle);
    static Model update(Model model, Msg message, const AppHandle& handle);
    static vossmer::compositor::View<Msg> view(const Model& model);
    static std::optional<vossmer::compositor::View<Msg>> view_overlay(const Model& model);
    static std::optional<Msg> on_key(const Model& model, const vossmer::input::KeyEvent& key);
    static std::string title() { return "florvane · campo medio (vossmer)"; }
    static std::pair<double, double> window_size() { return {kWindowWidth, kWindowHeight}; }
};

}  // namespace florvane
