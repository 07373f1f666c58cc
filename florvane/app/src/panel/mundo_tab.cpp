// The world tab: the displayed world's figures, the agents per action, the
// stability loop, the sliders of the engine, economy and kinetics parameters
// and the built-in scenario to load.
#include <florvane-app/panel.hpp>

#include <florvane-app/param_slot.hpp>
#include <florvane-app/scenario_file.hpp>
#include <suite-base/saturate.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-controls/slider.hpp>

#include <array>
#include <string>
#include <utility>

namespace florvane {

namespace {

using vossmer::controls::button_view;
using vossmer::controls::slider_view;

// Indexed in step with stats.action_counts; the loop runs over this array's size.
constexpr std::array<std::string_view, 6> kActionIds{
    "florvane-action-mover",        "florvane-action-extraer",  "florvane-action-sincronizar",
    "florvane-action-intercambiar", "florvane-action-replicar", "florvane-action-degradar"};

// Chosen by scenario_index modulo 4, so every index maps to a name: index 5 gives "andes".
constexpr std::array<std::string_view, 4> kScenarioNames{"default", "andes", "mesopotamia", "capitalismo"};

// One slider: its label (a literal, or a message id when `looked_up`) and slot.
struct ParamRow {
    std::string_view label;
    ParamSlot slot;
    // Defaults to false, so most rows list only a literal label and a slot.
    bool looked_up = false;
};
struct ParamGroup {
    std::string_view title;
    // Views a namespace-scope constexpr array, so it stays valid for the whole program.
    std::span<const ParamRow> rows;
};

constexpr std::array<ParamRow, 6> kMotor{{{"climb", ParamSlot::ClimbCost},
                                          {"move", ParamSlot::MoveCost},
                                          {"diffuse", ParamSlot::DiffusionRate},
                                          {"entropy", ParamSlot::EntropyRate},
                                          {"season T", ParamSlot::SeasonPeriod},
                                          {"season A", ParamSlot::SeasonAmplitude}}};
constexpr std::array<ParamRow, 7> kEconomia{{{"extraer", ParamSlot::ExtractRate},
                                             {"trueque", ParamSlot::TradeAmount},
                                             {"regrowth", ParamSlot::RegrowthRate},
                                             {"carga", ParamSlot::CarryingCapacity},
                                             {"metabol", ParamSlot::MetabolicCost},
                                             {"replica", ParamSlot::ReplicateThreshold},
                                             {"abundan", ParamSlot::AbundanceThreshold}}};
// FightDamage is the only label here that is a message id rather than a literal.
constexpr std::array<ParamRow, 8> kCinetica{{{"velocid", ParamSlot::MoveSpeed},
                                             {"sync", ParamSlot::SyncRate},
                                             {"cicatriz", ParamSlot::DegrPerExtract},
                                             {"herencia", ParamSlot::ChildEnergyFrac},
                                             {"florvane-damage", ParamSlot::FightDamage, true},
                                             {"absorbe", ParamSlot::AbsorbFrac},
                                             {"desespe", ParamSlot::DesperationThreshold},
                                             {"edad max", ParamSlot::MaxEdad}}};
// Groups appear in this order, each after a divider.
constexpr std::array<ParamGroup, 3> kGroups{
    {{"[ MOTOR ]", kMotor}, {"[ ECONOMÍA ]", kEconomia}, {"[ CINÉTICA ]", kCinetica}}};

std::string count_text(std::uint64_t n) {
    return std::to_string(n);
}

// The season factor is computed for the world's current tick.
void append_metrics(PanelRows& rows, const Model& model, const WorldStats& stats,
                    const vossmer::theme::Theme& theme) {
    rows.push_back(label_view(tresk::t("florvane-header-metricas"), 11.0f, theme.text_secondary));
    rows.push_back(stat_row(tresk::t("florvane-stat-population"), count_text(stats.population), theme));
    rows.push_back(stat_row(tresk::t("florvane-stat-epoca"), era_label(stats), theme));
    rows.push_back(stat_row(tresk::t("florvane-stat-materia"), fixed(stats.total_materia, 0), theme));
    rows.push_back(stat_row(tresk::t("florvane-stat-oro"), fixed(stats.total_oro, 0), theme));
    rows.push_back(stat_row(tresk::t("florvane-stat-energia"), fixed(stats.energia_total, 0), theme));
    rows.push_back(stat_row(tresk::t("florvane-stat-gini-energia"), fixed(stats.gini_energia, 3), theme));
    rows.push_back(stat_row(tresk::t("florvane-stat-edad-media"), fixed(stats.edad_media, 1), theme));
    rows.push_back(
        stat_row("season×", fixed(model.sim.params.season_factor(model.sim.world.tick), 2), theme));
}

void append_actions(PanelRows& rows, const WorldStats& stats, const vossmer::theme::Theme& theme) {
    rows.push_back(divider(theme));
    rows.push_back(label_view("[ ACCIONES ACTUALES ]", 11.0f, theme.text_secondary));
    for (std::size_t i = 0; i < kActionIds.size(); ++i)
        rows.push_back(stat_row(tresk::t(kActionIds[i]), count_text(stats.action_counts[i]), theme));
}

// The target is shown as a uint32 count, converted through saturate_cast.
void append_stability(PanelRows& rows, const Model& model, const WorldStats& stats,
                      const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    rows.push_back(divider(theme));
    rows.push_back(label_view("[ ESTABILIDAD ]", 11.0f, theme.text_secondary));
    const bool closed = model.stability.has_value();
    rows.push_back(button_view(closed ? "✓  Lazo: ON (sostiene N)" : "○  Lazo: OFF (manual)", palettes.button,
                               Msg(msg::ToggleStability{})));
    rows.push_back(target_slider(model, palettes));
    const std::string target = count_text(suite::saturate_cast<std::uint32_t>(model.stability_target));
    // With the loop open only the target is shown, and the function returns before model.stability
    // is dereferenced.
    if (!closed) {
        rows.push_back(stat_row("objetivo", target, theme));
        return;
    }
    const StabilityController& loop = *model.stability;
    rows.push_back(stat_row("N → objetivo", count_text(stats.population) + " → " + target, theme));
    // Interpolates between the loop's bounds: with lo 0.01, hi 0.05 and actuator 0.5, this shows
    // 0.0300.
    rows.push_back(
        stat_row("regrowth (auto)", fixed(loop.lo + (loop.hi - loop.lo) * loop.actuator, 4), theme));
}

// Each slider runs from 0 to range(slot) and starts at the parameter's current value. The slot is
// copied into the lambda, so a single BumpParam message kind serves every slider.
void append_params(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                   const PanelPalettes& palettes) {
    for (const ParamGroup& group : kGroups) {
        rows.push_back(divider(theme));
        rows.push_back(label_view(std::string(group.title), 11.0f, theme.text_secondary));
        for (const ParamRow& row : group.rows) {
            const std::string label = row.looked_up ? tresk::t(row.label) : std::string(row.label);
            const ParamSlot slot = row.slot;
            rows.push_back(slider_view<Msg>(label, param_value(model.sim.params, slot), 0.0f, range(slot),
                                            palettes.slider, [slot](float change) {
                                                return Msg(msg::BumpParam{slot, change});
                                            }));
        }
    }
}

void append_scenario(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                     const PanelPalettes& palettes) {
    rows.push_back(divider(theme));
    rows.push_back(label_view("[ SCENARIO ]", 11.0f, theme.text_secondary));
    const std::string_view name = kScenarioNames[model.scenario_index % kScenarioNames.size()];
    rows.push_back(button_view("pack: " + std::string(name) + " (▸ ciclar)", palettes.button,
                               Msg(msg::CycleScenario{})));
    // The load button names the scenario the cycle button has reached.
    rows.push_back(button_view(tresk::t_args("florvane-btn-load-named", {{"name", name}}), palettes.button,
                               Msg(msg::LoadScenario{})));
    rows.push_back(divider(theme));
    const std::string size = std::to_string(kAppWorldSize);
    rows.push_back(label_view("grilla " + size + "×" + size, 11.0f, theme.text_secondary));
}

}  // namespace

std::string_view era_label(const WorldStats& stats) {
    return to_string(classify_epoch(stats));
}

// Appends metrics, actions, stability, parameters and then the scenario, each section after the
// first starting with its own divider.
void append_mundo_tab(PanelRows& rows, const Model& model, const WorldStats& stats,
                      const vossmer::theme::Theme& theme, const PanelPalettes& palettes) {
    append_metrics(rows, model, stats, theme);
    append_actions(rows, stats, theme);
    append_stability(rows, model, stats, theme, palettes);
    append_params(rows, model, theme, palettes);
    append_scenario(rows, model, theme, palettes);
}

}  // namespace florvane
