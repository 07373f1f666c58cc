// The view tab: 2D or 3D, the camera, the render mode and the map's
// decorations, the visual relief and the rewind slider.
#include <florvane-app/panel.hpp>

#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-controls/slider.hpp>

#include <array>
#include <string>
#include <utility>
#include <variant>

namespace florvane {

namespace {

using vossmer::controls::button_view;
using vossmer::controls::slider_view;

// Display names indexed by a heatmap's layer number; mode_text shows "?" for a layer past the end.
constexpr std::array<std::string_view, 5> kLayerNames{"materia", "psique", "poder", "oro", "degrad."};

// The relief sliders: the label (a message id, or the literal "degrad.") and
// the `ZWeights` field.
struct ReliefRow {
    std::string_view label;
    // Pointer to the ZWeights member this slider shows, applied to the view's weights.
    float ZWeights::*field;
    // When false, the label is shown as written instead of going through the message lookup.
    bool looked_up;
};
// The order matters: a slider reports its position in this table through BumpZWeight, not the
// field itself.
constexpr std::array<ReliefRow, 5> kRelief{{{"florvane-slider-materia", &ZWeights::materia, true},
                                            {"florvane-slider-psique", &ZWeights::psique, true},
                                            {"florvane-slider-poder", &ZWeights::poder, true},
                                            {"florvane-slider-oro", &ZWeights::oro, true},
                                            {"degrad.", &ZWeights::degradacion, false}}};

std::string mode_text(const RenderMode& mode) {
    if (const auto* heatmap = std::get_if<render_mode::Heatmap>(&mode)) {
        const auto layer = static_cast<std::size_t>(heatmap->layer);
        return "Render: heatmap " + std::string(layer < kLayerNames.size() ? kLayerNames[layer] : "?");
    }
    if (std::holds_alternative<render_mode::Tribus>(mode)) return "Render: tribus ψ (k-means)";
    return "Render: compuesto";
}

std::string_view toggle(bool on, std::string_view on_text, std::string_view off_text) {
    return on ? on_text : off_text;
}

void caption(PanelRows& rows, std::string text, const vossmer::theme::Theme& theme) {
    rows.push_back(label_view(std::move(text), 11.0f, theme.text_secondary));
}

}  // namespace

void append_vista_tab(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                      const PanelPalettes& palettes) {
    const PlanView& view = model.plan_view;
    const PlanConfig& config = view.plan_config;

    caption(rows, "[ DIMENSIÓN ]", theme);
    // In 3D the button text is a fixed string; only the 2D text is looked up.
    rows.push_back(button_view(
        model.mode_3d ? std::string("✓  Vista: 3D voxel (drag orbita)") : tresk::t("florvane-view-2d-iso"),
        palettes.button, Msg(msg::ToggleMode3d{})));
    rows.push_back(divider(theme));

    caption(rows, "[ CÁMARA ]", theme);
    // The zoom shown is the projection scale to one decimal.
    rows.push_back(button_view("Recentrar (R)  ·  zoom " + fixed(view.proj.scale, 1) + "×", palettes.button,
                               Msg(msg::ResetCamera{})));
    rows.push_back(label_view(tresk::t("florvane-map-drag-hint"), 10.0f, theme.text_secondary));
    rows.push_back(divider(theme));

    caption(rows, "[ MODO RENDER ]", theme);
    rows.push_back(button_view(mode_text(config.mode), palettes.button, Msg(msg::CycleRenderMode{})));
    rows.push_back(button_view(toggle(view.show_trails, "✓  Trayectorias: ON", "○  Trayectorias: OFF"),
                               palettes.button, Msg(msg::ToggleTrails{})));
    rows.push_back(button_view(toggle(config.texture, "✓  Textura: ON", "○  Textura: OFF"), palettes.button,
                               Msg(msg::ToggleTexture{})));
    // The andina toggle counts as on whenever the terrace level count is non-zero.
    rows.push_back(
        button_view(toggle(config.terrace_levels != 0, "✓  Estampa andina: ON", "○  Estampa andina: OFF"),
                    palettes.button, Msg(msg::ToggleAndina{})));
    rows.push_back(divider(theme));

    caption(rows, "[ RELIEVE VISUAL ]", theme);
    // Each relief slider spans -2 to 2 and sends its change together with the row's index i,
    // captured by value.
    for (std::uint8_t i = 0; i < kRelief.size(); ++i) {
        const ReliefRow& row = kRelief[i];
        const std::string label = row.looked_up ? tresk::t(row.label) : std::string(row.label);
        rows.push_back(
            slider_view<Msg>(label, view.weights.*row.field, -2.0f, 2.0f, palettes.slider, [i](float change) {
                return Msg(msg::BumpZWeight{i, change});
            }));
    }
    rows.push_back(button_view(tresk::t(model.sync_relieve ? "florvane-sync-on" : "florvane-sync-off"),
                               palettes.button, Msg(msg::ToggleSyncRelieve{})));
    rows.push_back(divider(theme));

    caption(rows, "[ REWIND ]", theme);
    const std::uint64_t history = model.sim.history.size();
    // The slider's top end is the last history index. With fewer than two entries it is held at 1,
    // so the range from 0 is never empty; ten entries give 0 to 9.
    const float last = history >= 2 ? static_cast<float>(history - 1) : 1.0f;
    const std::uint64_t offset = model.sim.rewind;
    rows.push_back(slider_view<Msg>("rewind", static_cast<float>(offset), 0.0f, last, palettes.slider,
                                    [](float change) { return Msg(msg::BumpRewind{change}); }));
    // Only while rewound does a button appear that names how many steps back the view is and sends
    // RewindHome.
    if (offset > 0)
        rows.push_back(button_view("▶  Vivo (estabas " + std::to_string(offset) + " atrás)", palettes.button,
                                   Msg(msg::RewindHome{})));
}

}  // namespace florvane
