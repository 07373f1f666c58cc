// The laboratory tab's phase-diagram section: the sweep's levers, order,
// resolution, length and repetitions, the live-concepts switch, the run
// button or the running sweep's progress, and, over a finished diagram of at
// least 2 × 2, its layer, the A/B baseline, the axes, the diagram itself and
// its legend.
#include <florvane-app/panel.hpp>

#include <tresk-localize/localize.hpp>
#include <vossmer-controls/button.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "panel/phase_plots.hpp"

namespace florvane {

namespace {

using vossmer::controls::button_view;
using vossmer::layout::Dimension;

// Heights handed to plot() for the progress bar and for the diagram.
constexpr float kProgressBarHeight = 8.0f;
constexpr float kDiagramHeight = 190.0f;
constexpr double kPlotRadius = 4.0;
// Signed amounts carried by each stepper's decrement and increment messages.
constexpr std::int32_t kStepsStep = 2, kTicksStep = 40, kRepsStep = 1;
// The layer button's label at the notes' size: the longest layer text, the
// es-PE Δ one, is 199 px wide at 10 px and 219 px at 11 in its 212 px button.
constexpr float kLayerLabelSize = 10.0f;

// Mean breaks out of the switch so it shares the fallback return with any unlisted value.
std::string_view layer_id(PhaseView view) {
    switch (view) {
        case PhaseView::Sigma:
            return "florvane-layer-sigma";
        case PhaseView::Diff:
            return "florvane-layer-diff";
        case PhaseView::Mean:
            break;
    }
    return "florvane-layer-mean";
}

// A full-width plot of `height`: the theme's `input` behind it, rounded.
PanelView plot(float height, PhasePainter painter, const vossmer::theme::Theme& theme) {
    // Stretches to the full row width at a fixed height, with the theme's input colour and rounded
    // corners behind whatever the painter draws.
    PanelView view;
    view.attrs.style.size = {Dimension::percent(1.0f), Dimension::length(height)};
    view.attrs.background = vossmer::to_raster(theme.input);
    view.attrs.radius = kPlotRadius;
    return std::move(view).paint_with(std::move(painter));
}

void append_settings(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                     const PanelPalettes& palettes) {
    const PhaseLab& lab = model.phase_lab;
    const auto& button = palettes.button;
    rows.push_back(label_view("[ DIAGRAMA DE FASES ]", 11.0f, theme.text_secondary));
    rows.push_back(label_view(tresk::t("florvane-sweep-note"), 10.0f, theme.text_secondary));
    rows.push_back(
        button_view("eje X:  " + std::string(lever_name(lab.x_lever)), button, Msg(msg::CyclePhaseX{})));
    rows.push_back(
        button_view("eje Y:  " + std::string(lever_name(lab.y_lever)), button, Msg(msg::CyclePhaseY{})));
    rows.push_back(
        button_view("orden:  " + std::string(label(lab.order)), button, Msg(msg::CyclePhaseOrder{})));
    // The same step count is used for both axes, so the label reads, for example, "resolución
    // 12×12".
    const std::string steps = std::to_string(lab.steps);
    rows.push_back(stepper_row("resolución  " + steps + "×" + steps, Msg(msg::BumpPhaseSteps{-kStepsStep}),
                               Msg(msg::BumpPhaseSteps{kStepsStep}), button, theme));
    rows.push_back(stepper_row("ticks/corrida  " + std::to_string(lab.ticks),
                               Msg(msg::BumpPhaseTicks{-kTicksStep}), Msg(msg::BumpPhaseTicks{kTicksStep}),
                               button, theme));
    rows.push_back(stepper_row("reps/celda  " + std::to_string(lab.reps), Msg(msg::BumpPhaseReps{-kRepsStep}),
                               Msg(msg::BumpPhaseReps{kRepsStep}), button, theme));
    // When live concepts are on, the label shows the world's current item count; when off, it
    // shows the pure-engine text.
    rows.push_back(button_view(lab.with_conceptos
                                   ? "✓  conceptos vivos: ON  (" +
                                         std::to_string(model.sim.world.conceptos.items.size()) + " fichas)"
                                   : std::string("○  conceptos vivos: OFF  (motor puro)"),
                               palettes.compact_button, Msg(msg::TogglePhaseConceptos{})));
}

// The running sweep's count and bar, or the button that starts one.
void append_run(PanelRows& rows, const PhaseLab& lab, const vossmer::theme::Theme& theme,
                const PanelPalettes& palettes) {
    if (lab.progress) {
        const std::uint64_t done = lab.progress->first;
        // A total of 0 is shown and divided as 1, so the fraction stays finite: 0/0 reads "0/1"
        // and fills nothing. Example: 30 of 120 fills a quarter of the bar.
        const std::uint64_t total = lab.progress->second == 0 ? 1 : lab.progress->second;
        rows.push_back(label_view("computando…  " + std::to_string(done) + "/" + std::to_string(total), 11.0f,
                                  theme.text));
        const float fraction = static_cast<float>(done) / static_cast<float>(total);
        rows.push_back(plot(kProgressBarHeight,
                            progress_fill_painter(vossmer::to_raster(theme.accent_alt), fraction), theme));
        return;
    }
    // Runs a sweep needs: steps² cells times reps, for example 12 × 12 × 3 = 432. The button says
    // recompute once a result exists.
    const std::string runs = std::to_string(lab.steps * lab.steps * lab.reps);
    rows.push_back(button_view(
        lab.current ? "↻  Recomputar  (" + runs + " corridas)" : "▶  Correr barrido  (" + runs + " corridas)",
        palettes.button, Msg(msg::RunPhaseSweep{})));
}

// The legend's label and value for the view shown.
std::pair<std::string, std::string> legend(const PhaseMatrix& matrix, PhaseView view,
                                           const std::optional<PhaseDiff>& diff) {
    // Follows the same precedence as phase_section_painter: a difference first, then Sigma's
    // spread range, then the mean range labelled with the matrix's order.
    if (diff) return {"Δ (azul − · rojo +)", "±" + fixed(diff->max_abs, 3)};
    if (view == PhaseView::Sigma) return {tresk::t("florvane-sigma"), "0.000 … " + fixed(matrix.std_max, 3)};
    return {matrix.order_label, fixed(matrix.min, 3) + " … " + fixed(matrix.max, 3)};
}

void append_diagram(PanelRows& rows, const PhaseLab& lab, const vossmer::theme::Theme& theme,
                    const PanelPalettes& palettes) {
    // Dereferences current; append_phase_section calls this only when current is set with at least
    // 2 × 2 steps.
    const PhaseMatrix& matrix = *lab.current;
    const PhaseView view = lab.effective_view();
    // The layer toggle only appears when there is more than one view to cycle through.
    if (lab.available_views().size() > 1) {
        vossmer::controls::ButtonPalette layer = palettes.button;
        layer.text_size = kLayerLabelSize;
        rows.push_back(button_view(tresk::t(layer_id(view)), layer, Msg(msg::TogglePhaseView{})));
    }
    // A single button either freezes a baseline or clears it. While a baseline is held but
    // incompatible, a note explains why no difference is shown.
    if (!lab.baseline) {
        rows.push_back(button_view("congelar baseline (A/B)", palettes.button, Msg(msg::FreezeBaseline{})));
    } else {
        rows.push_back(button_view("limpiar baseline", palettes.button, Msg(msg::ClearBaseline{})));
        if (!lab.has_compatible_baseline())
            rows.push_back(label_view(tresk::t("florvane-baseline-note"), 10.0f, theme.text_secondary));
    }
    // The y-axis caption sits above the plot and the x-axis caption below it.
    rows.push_back(label_view("↑ " + matrix.y_param + "  (máx " + fixed(matrix.y_max, 3) + ")", 10.0f,
                              theme.text_secondary));
    // diff stays empty unless the Diff view is in effect, a baseline exists and matrix.diff
    // succeeds. If the diff fails, its error text is dropped, and both the painter and the legend
    // fall back to the mean heat map.
    std::optional<PhaseDiff> diff;
    if (view == PhaseView::Diff && lab.baseline) {
        if (std::expected<PhaseDiff, std::string> formed = matrix.diff(*lab.baseline))
            diff = std::move(*formed);
    }
    // The legend is read before diff is moved into the painter, since the move leaves it unusable.
    const auto [legend_label, legend_value] = legend(matrix, view, diff);
    // The matrix is copied into the painter, which outlives this call.
    rows.push_back(plot(kDiagramHeight, phase_section_painter(matrix, std::move(diff), view), theme));
    rows.push_back(label_view("→ " + matrix.x_param + "  (máx " + fixed(matrix.x_max, 3) + ")", 10.0f,
                              theme.text_secondary));
    rows.push_back(stat_row(legend_label, legend_value, theme));
}

}  // namespace

// The settings and run rows are always added; the diagram only for a finished matrix of at least 2
// × 2. A divider closes the section in every case.
void append_phase_section(PanelRows& rows, const Model& model, const vossmer::theme::Theme& theme,
                          const PanelPalettes& palettes) {
    const PhaseLab& lab = model.phase_lab;
    append_settings(rows, model, theme, palettes);
    append_run(rows, lab, theme, palettes);
    if (lab.current && lab.current->x_steps >= 2 && lab.current->y_steps >= 2)
        append_diagram(rows, lab, theme, palettes);
    rows.push_back(divider(theme));
}

}  // namespace florvane
