#include "florvane-app/florvane.hpp"

#include <florvane-app/jobs.hpp>
#include <florvane-app/start.hpp>
#include <vossmer-to-raster/to_raster.hpp>
#include <vossmer-ui/app.hpp>

#include <memory>

namespace florvane {

static_assert(vossmer::ui::App<Florvane>);

Model Florvane::init(const AppHandle& handle) {
    start_tick(handle);
    Model model = first_model(std::make_unique<vossmer::clipboard::SystemClipboard>());
    // Messages posted from here on are applied once `init` has returned.
    model.config_watcher = start_config_watcher(handle);
    return model;
}

Model Florvane::update(Model model, Msg message, const AppHandle& handle) {
    return florvane::update(std::move(model), std::move(message), handle);
}

vossmer::compositor::View<Msg> Florvane::view(const Model& model) {
    vossmer::compositor::View<Msg> root;
    root.attrs.style.size = {vossmer::layout::Dimension::percent(1.0f),
                             vossmer::layout::Dimension::percent(1.0f)};
    root.attrs.background = vossmer::to_raster(model.theme.background);
    return root;
}

std::optional<vossmer::compositor::View<Msg>> Florvane::view_overlay(const Model&) {
    return std::nullopt;
}

std::optional<Msg> Florvane::on_key(const Model&, const vossmer::input::KeyEvent&) {
    return std::nullopt;
}

}  // namespace florvane
