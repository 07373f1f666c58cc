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

namespace {

// A layer over the whole window whose only child `build` makes for the
// window's size, which the runtime gives it when it lays the frame out: the
// menus are kept inside the window at any size, also after a resize.
template <class Build>
AppView window_layer(Build&& build) {
    AppView layer;
    layer.attrs.style.size = {vossmer::layout::Dimension::percent(1.0f),
                              vossmer::layout::Dimension::percent(1.0f)};
    layer.rare_mut().layout_builder =
        vossmer::compositor::make_handler<AppView(float, float)>(std::forward<Build>(build));
    return layer;
}

}  // namespace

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
    // The stack keeps itself in the window's lower right corner, at any size.
    AppView toasts = vossmer::controls::toast_stack_view<Msg>(
        visible, [](std::uint64_t id) { return Msg{msg::DismissToast{id}}; });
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
    namespace cm = vossmer::context_menu;
    const vossmer::theme::Theme theme = model.theme;
    if (model.edit_menu_at) {
        const cm::EditFlags flags =
            cm::EditFlags::from_editor(model.rename_field.editor, model.rename_field.masked);
        return window_layer([at = *model.edit_menu_at, theme, flags, hovered = model.edit_menu_hovered,
                             progress = model.edit_menu_fade.value()](float width, float height) {
            cm::ContextMenuSpec<Msg> spec = cm::edit_context_menu<Msg>(
                at.first, at.second, width, height, theme, flags, Msg{msg::CloseMenus{}},
                [](cm::EditAction action) { return Msg{msg::EditMenuAction{action}}; });
            spec.hovered = hovered;
            cm::ContextMenuOptions<Msg> options;
            options.progress = progress;
            return cm::context_menu_view_ex(spec, options);
        });
    }
    // None while no menu is open.
    appbus::AppMenu menus = app_menu(model);
    if (!model.menubar_open || *model.menubar_open >= menus.menus.size()) return std::nullopt;
    return window_layer([menus = std::move(menus), open = model.menubar_open, theme,
                         hovered = model.menubar_hovered,
                         progress = model.menubar_fade.value()](float width, float height) {
        cm::MenuBarSpec<Msg> bar = menubar_spec(menus, open, theme);
        bar.viewport_w = width;
        bar.viewport_h = height;
        return cm::menubar_overlay_core(bar, hovered, progress).value_or(AppView());
    });
}

std::optional<Msg> Florvane::on_key(const Model& model, const vossmer::input::KeyEvent& key) {
    return florvane::on_key(model, key);
}

}  // namespace florvane
