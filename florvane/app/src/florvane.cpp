#include "florvane-app/florvane.hpp"

#include <florvane-app/app_menu.hpp>
#include <florvane-app/jobs.hpp>
#include <florvane-app/menubar_spec.hpp>
#include <florvane-app/on_key.hpp>
#include <florvane-app/panel.hpp>
#include <florvane-app/panes.hpp>
#include <florvane-app/start.hpp>
#include <florvane-sim/world_stats.hpp>
#include <vossmer-context-menu/edit_context_menu.hpp>
#include <vossmer-context-menu/menubar.hpp>
#include <vossmer-controls/toast.hpp>
#include <vossmer-to-raster/to_raster.hpp>
#include <vossmer-ui/app.hpp>

#include <chrono>

#include <memory>
#include <vector>

namespace florvane {

static_assert(vossmer::ui::App<Florvane>);

Model Florvane::init(const AppHandle& handle) {
    start_tick(handle);
    Model model = first_model(std::make_unique<vossmer::clipboard::SystemClipboard>());
    // Messages posted from here on are applied once `init` has returned.
    model.config_watcher = start_config_watcher(handle);
    return model;
}

Model Florvane::init_from(FirstModelAhead& ahead, const AppHandle& handle) {
    start_tick(handle);
    Model model = ahead.take(std::make_unique<vossmer::clipboard::SystemClipboard>());
    model.config_watcher = start_config_watcher(handle);
    return model;
}

Model Florvane::update(Model model, Msg message, const AppHandle& handle) {
    return florvane::update(std::move(model), std::move(message), handle);
}

vossmer::compositor::View<Msg> Florvane::view(const Model& model) {
    using vossmer::layout::Dimension;
    using vossmer::layout::FlexDirection;
    const vossmer::theme::Theme theme = model.theme;
    // The side panel's statistics, of the displayed world, once per build.
    const WorldStats stats = WorldStats::from_world(model.sim.displayed_world());
    // The bar's description refers to the menus and the theme: both live here.
    const appbus::AppMenu menus = app_menu(model);
    const vossmer::context_menu::MenuBarSpec<Msg> bar = menubar_spec(menus, model.menubar_open, theme);

    // The 2D pane is built in both modes; the 3D mode drops it.
    AppView map = canvas_pane_with_input(model);
    if (model.mode_3d) map = canvas_pane_3d(model);

    AppView main_row;
    main_row.attrs.style.flex_direction = FlexDirection::row;
    main_row.attrs.style.size = {Dimension::percent(1.0f), Dimension::automatic()};
    main_row.attrs.style.flex_grow = 1.0f;
    // The row takes what the bars leave, never the side panel's whole content
    // (the panel scrolls inside it).
    main_row.attrs.style.min_size.height = Dimension::length(0.0f);
    std::vector<AppView> row;
    row.push_back(std::move(map));
    row.push_back(side_panel(model, stats, model.psi_metrics, theme));
    main_row = std::move(main_row).children(std::move(row));

    AppView column;
    column.attrs.style.flex_direction = FlexDirection::column;
    column.attrs.style.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    column.attrs.background = vossmer::to_raster(theme.background);
    std::vector<AppView> rows;
    rows.push_back(vossmer::context_menu::titles_row(bar, false));
    rows.push_back(status_bar(model, theme));
    if (!model.interacted) rows.push_back(onboarding_bar(theme));
    rows.push_back(std::move(main_row));
    column = std::move(column)
                 .children(std::move(rows))
                 .on_right_click_at([](float x, float y, float, float) -> std::optional<Msg> {
                     return msg::OpenEditMenu{x, y};
                 });

    const auto now = model.toast_clock ? model.toast_clock->now() : std::chrono::steady_clock::now();
    std::vector<vossmer::controls::Toast> visible;
    for (const vossmer::controls::Toast& toast : model.toasts)
        if (toast.expires_at > now) visible.push_back(toast);
    if (visible.empty()) return column;

    // An over-layer: painted after the map's GPU painters, so the cards cover
    // the map where they overlap it.
    AppView toasts = vossmer::controls::toast_stack_view<Msg>(
        visible, kWindowWidth, kWindowHeight, [](std::uint64_t id) { return Msg{msg::DismissToast{id}}; });
    toasts.attrs.over_layer = true;
    AppView root;
    root.attrs.style.flex_direction = FlexDirection::row;
    root.attrs.style.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    std::vector<AppView> layers;
    layers.push_back(std::move(column));
    layers.push_back(std::move(toasts));
    return std::move(root).children(std::move(layers));
}

std::optional<vossmer::compositor::View<Msg>> Florvane::view_overlay(const Model& model) {
    const vossmer::theme::Theme theme = model.theme;
    if (model.edit_menu_at) {
        namespace cm = vossmer::context_menu;
        cm::ContextMenuSpec<Msg> spec = cm::edit_context_menu<Msg>(
            model.edit_menu_at->first, model.edit_menu_at->second, kWindowWidth, kWindowHeight, theme,
            cm::EditFlags::from_editor(model.rename_field.editor, model.rename_field.masked),
            Msg{msg::CloseMenus{}}, [](cm::EditAction action) { return Msg{msg::EditMenuAction{action}}; });
        spec.hovered = model.edit_menu_hovered;
        cm::ContextMenuOptions<Msg> options;
        options.progress = model.edit_menu_fade.value();
        return cm::context_menu_view_ex(spec, options);
    }
    // None while no menu is open.
    const appbus::AppMenu menus = app_menu(model);
    const vossmer::context_menu::MenuBarSpec<Msg> bar = menubar_spec(menus, model.menubar_open, theme);
    return vossmer::context_menu::menubar_overlay_core(bar, model.menubar_hovered,
                                                       model.menubar_fade.value());
}

std::optional<Msg> Florvane::on_key(const Model& model, const vossmer::input::KeyEvent& key) {
    return florvane::on_key(model, key);
}

}  // namespace florvane
