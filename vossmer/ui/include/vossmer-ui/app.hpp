#pragma once
// What an application gives the runtime: a type with static members only,
// the model and message types and the functions the runtime calls on the UI
// thread (`init` once, `update` for every message, `view` and `view_overlay`
// for every frame, `on_key` for keys the runtime leaves alone). `on_file_drop`
// and `view_window` are optional; `file_drop_of` and `view_window_of` give
// their defaults.

#include <vossmer-ui/handle.hpp>

#include <vossmer-compositor/view.hpp>
#include <vossmer-input/key_event.hpp>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vossmer::ui {

template <class A>
concept App = requires(typename A::Model model, const typename A::Model& cmodel, typename A::Msg msg,
                       const Handle<typename A::Msg>& handle, const input::KeyEvent& key) {
    requires std::copyable<typename A::Msg>;
    requires std::movable<typename A::Model>;
    { A::init(handle) } -> std::same_as<typename A::Model>;
    { A::update(std::move(model), std::move(msg), handle) } -> std::same_as<typename A::Model>;
    { A::view(cmodel) } -> std::same_as<compositor::View<typename A::Msg>>;
    { A::view_overlay(cmodel) } -> std::same_as<std::optional<compositor::View<typename A::Msg>>>;
    { A::on_key(cmodel, key) } -> std::same_as<std::optional<typename A::Msg>>;
    { A::title() } -> std::convertible_to<std::string>;
    { A::window_size() } -> std::same_as<std::pair<double, double>>;
};

// `A::on_file_drop` when the application has one; otherwise the path is
// released and no message comes.
template <App A>
std::optional<typename A::Msg> file_drop_of(const typename A::Model& model, std::filesystem::path path) {
    if constexpr (requires { A::on_file_drop(model, std::move(path)); }) {
        return A::on_file_drop(model, std::move(path));
    } else {
        return std::nullopt;
    }
}

// `A::view_window` when the application has one; otherwise an empty view.
template <App A>
compositor::View<typename A::Msg> view_window_of(const typename A::Model& model, std::uint64_t key) {
    if constexpr (requires { A::view_window(model, key); }) {
        return A::view_window(model, key);
    } else {
        return compositor::View<typename A::Msg>();
    }
}

}  // namespace vossmer::ui
