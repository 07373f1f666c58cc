// The ψ tab: the diversity of the agents' traits, the social-contagion
// parameters, the Big Five and policy switches, polarisation and spatial
// autocorrelation, and in the tribes mode the size of each tribe.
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

// Localisation ids of the four trait variances, indexed in step with stats.psi_var.
constexpr std::array<std::string_view, 4> kVarIds{
    "florvane-stat-var-psi-orden", "florvane-stat-var-psi-miedo", "florvane-stat-var-psi-curiosidad",
    "florvane-stat-var-psi-corruptib"};
// Short trait names, indexed in step with psi.polar and psi.moran.
constexpr std::array<std::string_view, 4> kTraits{"ORDEN", "MIEDO", "CURIO", "CORR"};
// The three tribe colour names; its size also bounds which cluster labels get counted.
constexpr std::array<std::string_view, 3> kTribes{"magenta", "cian", "amarillo"};

struct ContagionRow {
    std::string_view label;
    ParamSlot slot;
};
// Each slider label is bound to the parameter slot it edits.
constexpr std::array<ContagionRow, 4> kContagion{{{"psi mod", ParamSlot::PsiEffectModulation},
                                                  {"radio soc", ParamSlot::SocialRadius},
                                                  {"contagio", ParamSlot::ContagionRate},
                                                  {"homofilia", ParamSlot::HomophilyThreshold}}};

void caption(PanelRows& rows, std::string text, const vossmer::theme::Theme& theme) {
    rows.push_back(label_view(std::move(text), 11.0f, theme.text_secondary));
}

void append_tribes(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme) {
    rows.push_back(divider(theme));
    caption(rows, "[ TRIBUS k-means ]", theme);
    // The counts start at zero, and labels of 3 or more are skipped. Example: clusters {0, 2, 2,
    // 5} give sizes 1, 0, 2.
    std::array<std::uint64_t, kTribes.size()> sizes{};
    for (const std::uint8_t label : model.sim.clusters)
        if (label < sizes.size()) ++sizes[label];
    for (std::size_t i = 0; i < kTribes.size(); ++i)
        rows.push_back(stat_row("cluster " + std::to_string(i) + "  (" + std::string(kTribes[i]) + ")",
                                std::to_string(sizes[i]), theme));
}

}  // namespace

// Adds rows in a fixed order: diversity, contagion sliders and switches, polarisation and Moran's
// I, then tribe sizes, but only in the tribes render mode.
void append_psi_tab(PanelRows& rows, const Model& model, const WorldStats& stats, const PsiMetrics& psi,
                    const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    const SimParams& params = model.sim.params;

    caption(rows, "[ DIVERSIDAD ψ ]", theme);
    for (std::size_t i = 0; i < kVarIds.size(); ++i)
        rows.push_back(stat_row(tresk::t(kVarIds[i]), fixed(stats.psi_var[i], 3), theme));
    rows.push_back(divider(theme));

    caption(rows, "[ CONTAGIO SOCIAL ]", theme);
    for (const ContagionRow& row : kContagion) {
        const ParamSlot slot = row.slot;
        // The slider reads the current value through the member pointer info(slot).real and spans
        // 0 to range(slot). Each change becomes a BumpParam for that slot; slot is captured by
        // value, so each closure keeps its own.
        rows.push_back(slider_view<Msg>(row.label, params.*info(slot).real, 0.0f, range(slot),
                                        palettes.slider, [slot](float change) {
                                            return Msg(msg::BumpParam{slot, change});
                                        }));
    }
    rows.push_back(button_view(params.big_five ? "✓  Big Five: ON (5D)" : "○  Big Five: OFF (4D)",
                               palettes.button, Msg(msg::ToggleBigFive{})));
    // Under PsiArgmax the label shows the re-evaluation period; any other policy shows the
    // localised fixed-policy text.
    rows.push_back(
        button_view(params.action_policy == ActionPolicy::PsiArgmax
                        ? "✓  Política: PsiArgmax (T=" + std::to_string(params.policy_reeval_period) + ")"
                        : tresk::t("florvane-policy-fixed"),
                    palettes.button, Msg(msg::TogglePsiPolicy{})));
    rows.push_back(divider(theme));

    caption(rows, "[ POLARIZACIÓN Esteban-Ray ]", theme);
    for (std::size_t i = 0; i < kTraits.size(); ++i)
        rows.push_back(stat_row("polar " + std::string(kTraits[i]), fixed(psi.polar[i], 4), theme));
    caption(rows, "[ Moran's I (autocorr.) ]", theme);
    for (std::size_t i = 0; i < kTraits.size(); ++i)
        rows.push_back(stat_row("Moran " + std::string(kTraits[i]), fixed_signed(psi.moran[i], 3), theme));
    // The fifth trait's rows only appear while Big Five is on.
    if (params.big_five) {
        rows.push_back(stat_row("polar EXTRA", fixed(psi.polar_psi5, 4), theme));
        rows.push_back(stat_row("Moran EXTRA", fixed_signed(psi.moran_psi5, 3), theme));
    }
    if (std::holds_alternative<render_mode::Tribus>(model.plan_view.plan_config.mode))
        append_tribes(rows, model, theme);
}

}  // namespace florvane
