// The panel frame: its scrolled column, the head and which builder fills
// which tab.
#include <florvane-app/panel.hpp>

#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <array>
#include <chrono>
#include <utility>

namespace florvane {

using vossmer::layout::Dimension;

namespace {

constexpr std::array<std::string_view, kPanelTabCount> kTabLabels{"Mundo", "Conceptos", "ψ", "Lab", "Vista"};
constexpr std::chrono::milliseconds kContentEnter{320};
constexpr double kContentRise = 24.0;

// The tab buttons' side padding: with the compact palette's 11 px labels the
// five, the current one with its marker, fit the row side by side with room
// to spare (about 155 px of text in 196 px after the gaps).
constexpr float kTabPadding = 3.0f;

// Five entries sharing the row, each as wide as its label and the padding,
// the room left over shared equally, so every label reads in one line. An
// entry may still shrink below its label (minimum width 0) so the row never
// grows past the panel, and clips its button so a label never runs over its
// neighbour.
PanelView tab_row(std::uint8_t current, const PanelPalettes& palettes) {
    PanelRows entries;
    entries.reserve(kPanelTabCount);
    for (std::uint8_t i = 0; i < kPanelTabCount; ++i) {
        const std::string label =
            i == current ? "▸ " + std::string(kTabLabels[i]) : std::string(kTabLabels[i]);
        vossmer::layout::Style style = vossmer::controls::button_style();
        style.size = {Dimension::automatic(), Dimension::percent(1.0f)};
        style.min_size.width = Dimension::length(0.0f);
        style.flex_grow = 1.0f;
        style.padding.left = style.padding.right = Dimension::length(kTabPadding);
        PanelView tab =
            vossmer::controls::button_styled(label, std::move(style), vossmer::text::TextAlignment::Center,
                                             palettes.compact_button, Msg(msg::SelectPanelTab{i}));
        PanelRows button;
        button.push_back(std::move(tab));
        PanelView entry;
        entry.attrs.style.size.height = Dimension::length(kTabRowHeight);
        entry.attrs.style.min_size.width = Dimension::length(0.0f);
        entry.attrs.style.flex_grow = 1.0f;
        entry.attrs.clip = true;
        entries.push_back(std::move(entry).children(std::move(button)));
    }
    PanelView row;
    row.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(kTabRowHeight)};
    row.attrs.style.gap.width = Dimension::length(4.0f);
    return std::move(row).children(std::move(entries));
}

PanelRows tab_content(std::uint8_t tab, const Model& model, const WorldStats& stats, const PsiMetrics& psi,
                      const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    PanelRows rows;
    switch (tab) {
        case kTabConceptos:
            append_conceptos_tab(rows, model, theme, palettes);
            break;
        case kTabPsi:
            append_psi_tab(rows, model, stats, psi, theme, palettes);
            break;
        case kTabLab:
            append_lab_tab(rows, model, stats, theme, palettes);
            break;
        case kTabVista:
            append_vista_tab(rows, model, theme, palettes);
            break;
        default:
            append_mundo_tab(rows, model, stats, theme, palettes);
            break;
    }
    return rows;
}

}  // namespace

float panel_content_top() {
    // Title, tab row, play/pause, reseed and the divider, each followed by a gap.
    return kPanelPadding + kCaptionHeight + kTabRowHeight + 2.0f * kButtonHeight + kDividerHeight +
           5.0f * kPanelGap;
}

std::string_view panel_tab_label(std::uint8_t tab) {
    return tab < kPanelTabCount ? kTabLabels[tab] : kTabLabels[kTabMundo];
}

PanelPalettes PanelPalettes::from_theme(const vossmer::theme::Theme& theme) {
    PanelPalettes palettes{{theme.pressed, theme.active, theme.text, 5.0}, {}, {}, {}};
    vossmer::controls::SliderPalette& slider = palettes.slider;
    slider.track = theme.pressed;
    slider.fill = theme.accent_alt;
    slider.track_hover = theme.active;
    slider.label_color = theme.text_secondary;
    slider.value_color = theme.text;
    slider.radius = 5.0;
    slider.row_height = 26.0f;
    slider.label_width = 56.0f;
    slider.value_width = 44.0f;
    slider.track_width = 90.0f;
    slider.track_height = 12.0f;
    slider.fill_gradient.reset();
    palettes.compact_button = palettes.button;
    palettes.compact_button.text_size = kCompactTextSize;
    palettes.compact_slider = slider;
    palettes.compact_slider.text_size = kCompactTextSize;
    return palettes;
}

PanelView side_panel(const Model& model, const WorldStats& stats, const PsiMetrics& psi,
                     const vossmer::theme::Theme& theme) {
    const PanelPalettes palettes = PanelPalettes::from_theme(theme);
    const std::uint8_t tab = model.panel_tab < kPanelTabCount ? model.panel_tab : kTabMundo;

    PanelView content;
    content.attrs.style.flex_direction = vossmer::layout::FlexDirection::column;
    content.attrs.style.gap.height = Dimension::length(kPanelGap);
    content.attrs.style.flex_shrink = 0.0f;
    content = std::move(content)
                  .children(tab_content(tab, model, stats, psi, theme, palettes))
                  .animated_enter_from(key_of(kTabLabels[tab]), kContentEnter,
                                       vossmer::raster::Affine::translate(0.0, kContentRise));

    PanelRows head;
    head.reserve(6);
    head.push_back(label_view(tresk::t("florvane-header-sim"), 11.0f, theme.text_secondary));
    head.push_back(tab_row(model.panel_tab, palettes));
    head.push_back(vossmer::controls::button_view(
        tresk::t(model.sim.running ? "florvane-btn-pause" : "florvane-btn-resume"), palettes.button,
        Msg(msg::TogglePlay{})));
    head.push_back(
        vossmer::controls::button_view(tresk::t("florvane-btn-reseed"), palettes.button, Msg(msg::Reseed{})));
    head.push_back(divider(theme));
    head.push_back(std::move(content));

    PanelView column;
    column.attrs.style.flex_direction = vossmer::layout::FlexDirection::column;
    const Dimension pad = Dimension::length(kPanelPadding);
    column.attrs.style.padding = {pad, pad, pad, pad};
    column.attrs.style.gap.height = Dimension::length(kPanelGap);
    column.attrs.style.flex_shrink = 0.0f;
    column.attrs.style.margin.top = Dimension::length(-model.panel_scroll);
    PanelRows scrolled;
    scrolled.push_back(std::move(column).children(std::move(head)));

    PanelView panel;
    panel.attrs.style.size = {Dimension::length(kPanelWidth), Dimension::percent(1.0f)};
    panel.attrs.style.flex_shrink = 0.0f;
    panel.attrs.style.flex_direction = vossmer::layout::FlexDirection::column;
    panel.attrs.background = vossmer::to_raster(theme.panel);
    panel.attrs.clip = true;
    return std::move(panel)
        .children(std::move(scrolled))
        .on_scroll([](float, float dy) -> std::optional<Msg> { return Msg(msg::ScrollPanel{dy}); });
}

}  // namespace florvane
