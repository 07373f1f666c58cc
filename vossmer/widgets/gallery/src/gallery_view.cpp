// The gallery's views: fixed panels of widgets under the menu bar, the toast
// stack in the lower right corner, and the open menus over everything.

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <vossmer-context-menu/context_menu.hpp>
#include <vossmer-context-menu/edit_context_menu.hpp>
#include <vossmer-context-menu/menu_look.hpp>
#include <vossmer-context-menu/menubar.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-controls/icon_view.hpp>
#include <vossmer-controls/panel.hpp>
#include <vossmer-controls/slider.hpp>
#include <vossmer-controls/toast.hpp>
#include <vossmer-icons/icon.hpp>
#include <vossmer-text-input/view.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include "vossmer-gallery/gallery.hpp"

namespace vossmer::gallery {
namespace {

using compositor::View;
using context_menu::EditAction;
using layout::Dimension;
using GalleryView = View<Msg>;

// A panel's place in the window.
struct Box {
    // The top-left corner and the size, which absolute_style turns into left and top insets and a
    // width and height.
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// The top band leaves the dropdown of the first menu (left) and the object
// menu with its submenu (right) over background; the toasts take the lower
// right corner.
constexpr Box kButtonsPanel{270.0f, 42.0f, 216.0f, 282.0f};
// The lower-left panel; the two right-hand panels stack in one column beside it.
constexpr Box kIconsPanel{12.0f, 336.0f, 344.0f, 272.0f};
constexpr Box kSlidersPanel{368.0f, 336.0f, 284.0f, 164.0f};
constexpr Box kFieldsPanel{368.0f, 508.0f, 284.0f, 170.0f};
// Inner padding of each panel on all four sides, also used to place the edit menu opened from its
// button.
constexpr float kPadding = 12.0f;
constexpr float kGap = 8.0f;
constexpr float kHeadingSize = 12.0f;
// Height handed to the menu bar spec for its title row.
constexpr float kBarHeight = 30.0f;
// 16 cells of 20 make a grid 320 wide, exactly the icons panel's 344 minus padding of 12 on each
// side.
constexpr float kIconCell = 20.0f;
constexpr std::size_t kIconColumns = 16;

constexpr theme::Rgba kWhite = theme::rgb8(255, 255, 255);

// Places a box at a fixed position and size, out of the normal flow of its parent.
layout::Style absolute_style(const Box& box) {
    layout::Style s;
    s.position = layout::Position::absolute;
    s.inset.left = Dimension::length(box.x);
    s.inset.top = Dimension::length(box.y);
    s.size = {Dimension::length(box.w), Dimension::length(box.h)};
    return s;
}

// A layer over the whole window.
GalleryView full_layer(GalleryView content) {
    // Stretches absolutely over the whole window, so each open menu gets a layer of its own and
    // the layers stack in push order.
    GalleryView layer;
    layer.attrs.style.position = layout::Position::absolute;
    layer.attrs.style.inset = {Dimension::length(0.0f), Dimension::length(0.0f), Dimension::length(0.0f),
                               Dimension::length(0.0f)};
    layer.attrs.style.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    std::vector<GalleryView> children;
    children.push_back(std::move(content));
    return std::move(layer).children(std::move(children));
}

// A text one line high, as wide as its parent.
GalleryView line(std::string text, float size, theme::Rgba color) {
    GalleryView view;
    // The height is the font size times 1.2, rounded up; for example, 12 gives 14.4 and so 15.
    // Setting flex_shrink to 0 keeps the panel's column from squeezing the line.
    view.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(std::ceil(size * 1.2f))};
    view.attrs.style.flex_shrink = 0.0f;
    return std::move(view).text_aligned(std::move(text), size, to_raster(color), text::TextAlignment::Start);
}

// A panel painted with the panel look: a heading over the content, in a
// column.
GalleryView panel(const theme::Theme& theme, const Box& box, const char* heading,
                  std::vector<GalleryView> content) {
    GalleryView view;
    // The column starts at the box's absolute place; the heading comes first and the content
    // follows after a gap of kGap.
    view.attrs.style = absolute_style(box);
    view.attrs.style.flex_direction = layout::FlexDirection::column;
    view.attrs.style.padding = {Dimension::length(kPadding), Dimension::length(kPadding),
                                Dimension::length(kPadding), Dimension::length(kPadding)};
    view.attrs.style.gap = {Dimension::length(kGap), Dimension::length(kGap)};
    view.attrs.radius = 10.0;
    std::vector<GalleryView> children;
    children.push_back(line(heading, kHeadingSize, theme.text_secondary));
    for (GalleryView& child : content)
        children.push_back(std::move(child));
    const controls::PanelStyle look{.base = theme.panel,
                                    .highlight = theme.accent_alt,
                                    .corner_radius = 10.0,
                                    .highlight_strength = 0.6f,
                                    .gradient_delta = 0.03f};
    // The panel is exposed as a group labelled with its heading.
    return std::move(view)
        .paint_with(controls::panel_signature_painter(look))
        .border(1.0, to_raster(theme.border))
        .role(compositor::Role::group)
        .aria_label(heading)
        .children(std::move(children));
}

controls::ButtonPalette plain_palette(const theme::Theme& theme) {
    // Neutral buttons take their colours from the theme's pressed and active shades.
    return {.background = theme.pressed, .hover = theme.active, .text = theme.text, .radius = 5.0};
}

controls::ButtonPalette strong_palette(theme::Rgba background) {
    // Hover lightens the background 15% towards white; the text is always white.
    return {.background = background,
            .hover = controls::mix_towards(background, kWhite, 0.15f),
            .text = kWhite,
            .radius = 5.0};
}

GalleryView buttons_panel(const Model& model, const theme::Theme& theme) {
    std::vector<GalleryView> content;
    content.push_back(
        controls::button_view<Msg>("Normal", plain_palette(theme), Msg(ButtonClicked{"Normal"})));
    content.push_back(
        controls::button_view<Msg>("Acento", strong_palette(theme.accent), Msg(ButtonClicked{"Acento"})));
    content.push_back(
        controls::button_view<Msg>("Peligro", strong_palette(theme.danger), Msg(ButtonClicked{"Peligro"})));
    // The label names the theme the button switches to.
    const std::string other = model.theme == "Dark" ? "Light" : "Dark";
    content.push_back(
        controls::button_view<Msg>("Cambiar a " + other, plain_palette(theme), Msg(ThemeSwitched{})));
    // Opens the edit menu at the fields panel, just inside its padding. edit_target is not set
    // here, so the menu acts on whichever field it already names.
    content.push_back(controls::button_view<Msg>(
        "Menú de edición", plain_palette(theme),
        Msg(ContextMenuRequested{ContextMenuKind::edit, kFieldsPanel.x + kPadding, kFieldsPanel.y})));
    // Shows a right-click hint until the first event is recorded.
    content.push_back(line(model.last_event.empty() ? "Clic derecho: menú contextual" : model.last_event,
                           11.0f, theme.text_muted));
    return panel(theme, kButtonsPanel, "Botones", std::move(content));
}

controls::SliderPalette slider_palette(const theme::Theme& theme) {
    controls::SliderPalette palette;
    palette.track = theme.pressed;
    palette.track_hover = theme.active;
    palette.fill = theme.accent;
    palette.label_color = theme.text_secondary;
    palette.value_color = theme.text;
    return palette;
}

GalleryView sliders_panel(const Model& model, const theme::Theme& theme) {
    struct Row {
        const char* label;
        bool gradient;
    };
    // Row i reads model.sliders[i], so the model must hold at least four slider values.
    constexpr std::array<Row, 4> kRows{
        {{"Vacío", false}, {"Parcial", false}, {"Lleno", false}, {"Degradado", true}}};
    std::vector<GalleryView> content;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        controls::SliderPalette palette = slider_palette(theme);
        if (kRows[i].gradient)
            palette.fill_gradient = std::array<theme::Rgba, 4>{theme::rgb8(80, 200, 200), theme.accent,
                                                               theme::rgb8(232, 140, 70), theme.danger};
        content.push_back(controls::slider_view<Msg>(kRows[i].label, model.sliders[i], 0.0f, 1.0f, palette,
                                                     [i](float change) {
                                                         return Msg(SliderDragged{i, change});
                                                     }));
    }
    return panel(theme, kSlidersPanel, "Deslizadores", std::move(content));
}

// A square box of `size` holding one icon.
GalleryView icon_box(icons::Icon icon, float size, theme::Rgba color, float stroke) {
    // The icon is drawn inside a fixed square that will not shrink, and the box takes its
    // accessible label from the icon's name.
    GalleryView box;
    box.attrs.style.size = {Dimension::length(size), Dimension::length(size)};
    box.attrs.style.flex_shrink = 0.0f;
    std::vector<GalleryView> drawing;
    drawing.push_back(controls::icon_view<Msg>(icon, color, stroke));
    return std::move(box).children(std::move(drawing)).aria_label(icons::name(icon));
}

GalleryView icons_panel(const theme::Theme& theme) {
    GalleryView grid;
    // A fixed-width row that wraps: icon_count icons flow 16 to a line.
    grid.attrs.style.size = {Dimension::length(kIconCell * kIconColumns), Dimension::automatic()};
    grid.attrs.style.flex_wrap = layout::FlexWrap::wrap;
    grid.attrs.style.flex_shrink = 0.0f;
    std::vector<GalleryView> cells;
    cells.reserve(icons::icon_count);
    // Each index from 0 up to icon_count − 1 is cast to an Icon, so the grid shows one cell for
    // each of those values.
    for (std::size_t i = 0; i < icons::icon_count; ++i) {
        GalleryView cell;
        cell.attrs.style.size = {Dimension::length(kIconCell), Dimension::length(kIconCell)};
        cell.attrs.style.align_items = layout::AlignItems::center;
        cell.attrs.style.justify_content = layout::AlignContent::center;
        std::vector<GalleryView> inner;
        inner.push_back(icon_box(static_cast<icons::Icon>(i), 15.0f, theme.text_secondary, 1.6f));
        cells.push_back(std::move(cell).children(std::move(inner)));
    }
    grid = std::move(grid).children(std::move(cells));

    // One icon in the colours and strokes the widgets give icons.
    struct Sample {
        float size;
        theme::Rgba color;
        float stroke;
    };
    // All samples draw the same settings icon, varying only the size, colour and stroke width.
    const std::array<Sample, 6> samples{{{15.0f, theme.text, 1.6f},
                                         {24.0f, theme.accent_alt, 1.6f},
                                         {24.0f, theme.danger, 2.4f},
                                         {24.0f, theme.text_muted, 1.0f},
                                         {32.0f, theme.text, 1.2f},
                                         {40.0f, theme.accent, 2.0f}}};
    GalleryView row;
    // The row is 40 high, the size of the largest sample.
    row.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(40.0f)};
    row.attrs.style.gap = {Dimension::length(14.0f), Dimension::length(0.0f)};
    row.attrs.style.align_items = layout::AlignItems::center;
    row.attrs.style.flex_shrink = 0.0f;
    std::vector<GalleryView> sample_views;
    for (const Sample& sample : samples)
        sample_views.push_back(icon_box(icons::Icon::settings, sample.size, sample.color, sample.stroke));
    row = std::move(row).children(std::move(sample_views));

    std::vector<GalleryView> content;
    content.push_back(std::move(grid));
    content.push_back(std::move(row));
    return panel(theme, kIconsPanel, "Iconos", std::move(content));
}

GalleryView fields_panel(const Model& model, const theme::Theme& theme) {
    struct Row {
        FieldId id;
        const char* placeholder;
    };
    // The rows draw the fields from top to bottom in this order, one row per field.
    constexpr std::array<Row, kFieldCount> kRows{
        {{FieldId::text, "Texto"}, {FieldId::empty, "Escriba aquí…"}, {FieldId::password, "Contraseña"}}};
    const text_input::TextInputPalette palette = text_input::TextInputPalette::from_theme(theme);
    std::vector<GalleryView> content;
    for (const Row& row : kRows)
        content.push_back(text_input::text_input_view_full<Msg>(
            model.fields[static_cast<std::size_t>(row.id)], row.placeholder, model.focused == row.id, palette,
            [id = row.id](text_input::TextInputEvent event) {
                return Msg(FieldEvent{id, std::move(event)});
            }));
    return panel(theme, kFieldsPanel, "Campos de texto (clic derecho: edición)", std::move(content));
}

context_menu::MenuBarSpec<Msg> bar_spec(const Model& model, const appbus::AppMenu& menus,
                                        const theme::Theme& theme) {
    // Shared by the title row in view and the dropdown in view_overlay, so both read the same open
    // menu and send the same messages.
    return context_menu::MenuBarSpec<Msg>{
        .open = model.bar_open,
        .menus = menus,
        .theme = theme,
        .on_toggle = compositor::make_handler<Msg(std::optional<std::size_t>)>(
            [](std::optional<std::size_t> menu) { return Msg(MenuBarToggled{menu}); }),
        .on_command = compositor::make_handler<Msg(std::string)>(
            [](std::string command) { return Msg(MenuCommandChosen{std::move(command)}); }),
        .viewport_w = model.viewport_w,
        .viewport_h = model.viewport_h,
        .bar_height = kBarHeight,
    };
}

GalleryView object_menu(const Model& model, const theme::Theme& theme, bool dim) {
    context_menu::ContextMenuSpec<Msg> spec;
    spec.items = object_menu_items();
    spec.title = "Objeto";
    spec.on_close = Msg(ContextMenuDismissed{});
    spec.on_pick = compositor::make_handler<Msg(std::size_t)>(
        [](std::size_t row) { return Msg(ContextRowChosen{row}); });
    spec.x = model.context_x;
    spec.y = model.context_y;
    spec.viewport_w = model.viewport_w;
    spec.viewport_h = model.viewport_h;
    spec.hovered = model.context_highlight;
    context_menu::apply_look(spec, context_menu::themed_menu_look(theme));
    // When a dropdown is already shown, the themed backdrop is replaced by a default-constructed
    // colour, so only one layer takes the dimming backdrop.
    if (!dim) spec.backdrop = theme::Rgba{};
    context_menu::ContextMenuOptions<Msg> options;
    // The submenu comes from the model, which is how the start state shows Export already open.
    options.open_submenu = model.submenu;
    options.on_pick_sub =
        compositor::make_handler<Msg(std::size_t, std::size_t)>([](std::size_t parent, std::size_t row) {
            return Msg(ContextSubRowChosen{parent, row});
        });
    // Hovering a row sends ContextRowEntered, which moves the highlight and opens or closes the
    // submenu.
    options.on_hover =
        compositor::make_handler<Msg(bool, std::size_t)>([](bool has_children, std::size_t row) {
            return Msg(ContextRowEntered{has_children, row});
        });
    return context_menu::context_menu_view_ex(spec, options);
}

GalleryView edit_menu(const Model& model, const theme::Theme& theme, bool dim) {
    // The library builds the rows from the target field's flags, so disabled actions match what
    // field_flags reports.
    context_menu::ContextMenuSpec<Msg> spec = context_menu::edit_context_menu<Msg>(
        model.context_x, model.context_y, model.viewport_w, model.viewport_h, theme,
        field_flags(model, model.edit_target), Msg(ContextMenuDismissed{}),
        [](EditAction action) { return Msg(EditActionChosen{action}); });
    spec.hovered = model.context_highlight;
    if (!dim) spec.backdrop = theme::Rgba{};
    // The edit menu uses the default options, with no submenu and no hover handler.
    return context_menu::context_menu_view_ex(spec, context_menu::ContextMenuOptions<Msg>{});
}

}  // namespace

// The children are laid out in a column in this order, with the toast stack last. A right click
// anywhere on the root asks for the object menu at the pointer.
GalleryView view(const Model& model) {
    const theme::Theme theme = theme_of(model);
    const appbus::AppMenu menus = gallery_menus();
    std::vector<GalleryView> children;
    children.push_back(context_menu::titles_row(bar_spec(model, menus, theme), false));
    children.push_back(buttons_panel(model, theme));
    children.push_back(icons_panel(theme));
    children.push_back(sliders_panel(model, theme));
    children.push_back(fields_panel(model, theme));
    children.push_back(controls::toast_stack_view<Msg>(
        model.toasts, [](std::uint64_t id) { return Msg(ToastDismissed{id}); }));
    GalleryView root;
    root.attrs.style.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    root.attrs.style.flex_direction = layout::FlexDirection::column;
    root.attrs.background = to_raster(theme.background);
    return std::move(root)
        .children(std::move(children))
        .on_right_click_at([](float x, float y, float, float) -> std::optional<Msg> {
            return Msg(ContextMenuRequested{ContextMenuKind::object, x, y});
        });
}

// Returns nothing when neither the bar dropdown nor a context menu is open.
std::optional<GalleryView> view_overlay(const Model& model) {
    const theme::Theme theme = theme_of(model);
    const appbus::AppMenu menus = gallery_menus();
    std::vector<GalleryView> layers;
    // The dropdown is pushed first, so a context menu pushed after it lies above it.
    if (std::optional<GalleryView> dropdown =
            context_menu::menubar_overlay_core(bar_spec(model, menus, theme), model.bar_highlight, 1.0f))
        layers.push_back(full_layer(std::move(*dropdown)));
    // A context menu gets the dimming backdrop only when no dropdown layer is under it.
    const bool dim = layers.empty();
    if (model.context == ContextMenuKind::object)
        layers.push_back(full_layer(object_menu(model, theme, dim)));
    if (model.context == ContextMenuKind::edit) layers.push_back(full_layer(edit_menu(model, theme, dim)));
    if (layers.empty()) return std::nullopt;
    GalleryView root;
    root.attrs.style.size = {Dimension::percent(1.0f), Dimension::percent(1.0f)};
    return std::move(root).children(std::move(layers));
}

}  // namespace vossmer::gallery
