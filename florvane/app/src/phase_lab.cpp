/*
 * Holds the settings of a phase sweep over two levers, turns them into a PhaseSpec, and chooses
 * which result view is shown. The bump and cycle methods change steps, ticks, reps, the order
 * parameter and the two levers; they keep the counts within their min and max constants and keep
 * the two levers distinct. available_views decides which views the current and baseline results
 * allow. toggle_view steps through that list, and effective_view falls back to Mean when the
 * stored view is no longer in it. freeze_baseline and clear_baseline set the baseline the Diff
 * view compares against.
 */
#include <florvane-app/phase_lab.hpp>

#include <algorithm>
#include <string>

namespace florvane {

namespace {

// 40 / 240, as a float.
constexpr float kSmallWorldScale = 0.16666667f;

// `value` + `change` into [low, high], summed as signed 64-bit numbers.
std::uint64_t bumped(std::uint64_t value, std::int32_t change, std::uint64_t low, std::uint64_t high) {
    // value is first capped at high so an unsigned value above the signed range cannot turn
    // negative. For example, 5 with change -10 and low 2 sums to -5 and clamps to 2.
    const std::int64_t sum = static_cast<std::int64_t>(std::min<std::uint64_t>(value, high)) + change;
    return static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(sum, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high)));
}

// The lever after `lever`, skipping `other`.
std::size_t next_lever(std::size_t lever, std::size_t other) {
    std::size_t next = (lever + 1) % kPhaseLevers.size();
    // If the next lever is the other axis's, the one after it is taken; for example, lever 0 with
    // other 1 gives 2.
    if (next == other) next = (next + 1) % kPhaseLevers.size();
    return next;
}

}  // namespace

std::string_view lever_name(std::size_t index) {
    return index < kPhaseLevers.size() ? kPhaseLevers[index].name : std::string_view{};
}

float param_range(std::string_view lever) {
    const auto found = std::ranges::find(kPhaseLevers, lever, &PhaseLever::name);
    // A name not found, including the empty one lever_name returns past the end, has range 1.0.
    return found != kPhaseLevers.end() ? found->upper : 1.0f;
}

PhaseSpec PhaseLab::spec(std::uint64_t seed) const {
    PhaseSpec spec;
    spec.x_param = std::string(lever_name(x_lever));
    spec.y_param = std::string(lever_name(y_lever));
    spec.x_steps = steps;
    spec.y_steps = steps;
    spec.reps = reps;
    spec.ticks = ticks;
    spec.seed = seed;
    spec.x_min = 0.0f;
    // Each axis runs from 0 to the upper bound of its lever.
    spec.x_max = param_range(spec.x_param);
    spec.y_min = 0.0f;
    spec.y_max = param_range(spec.y_param);
    spec.order = order;
    return spec;
}

void PhaseLab::bump_steps(std::int32_t change) {
    steps = bumped(steps, change, kPhaseMinSteps, kPhaseMaxSteps);
}

void PhaseLab::bump_ticks(std::int32_t change) {
    ticks = bumped(ticks, change, kPhaseMinTicks, kPhaseMaxTicks);
}

void PhaseLab::bump_reps(std::int32_t change) {
    reps = bumped(reps, change, kPhaseMinReps, kPhaseMaxReps);
}

void PhaseLab::cycle_order() {
    order = static_cast<OrderParam>((static_cast<std::uint8_t>(order) + 1) % kOrderParamCount);
}

void PhaseLab::cycle_x() {
    x_lever = next_lever(x_lever, y_lever);
}

void PhaseLab::cycle_y() {
    y_lever = next_lever(y_lever, x_lever);
}

std::vector<PhaseView> PhaseLab::available_views() const {
    std::vector<PhaseView> views{PhaseView::Mean};
    if (reps >= 2) views.push_back(PhaseView::Sigma);
    if (has_compatible_baseline()) views.push_back(PhaseView::Diff);
    return views;
}

void PhaseLab::toggle_view() {
    const std::vector<PhaseView> views = available_views();
    const auto found = std::ranges::find(views, phase_view);
    const std::size_t next =
        found != views.end() ? static_cast<std::size_t>(found - views.begin()) + 1 : std::size_t{1};
    phase_view = views[next % views.size()];
}

PhaseView PhaseLab::effective_view() const {
    const std::vector<PhaseView> views = available_views();
    return std::ranges::find(views, phase_view) != views.end() ? phase_view : PhaseView::Mean;
}

void PhaseLab::freeze_baseline() {
    baseline = current;
}

void PhaseLab::clear_baseline() {
    baseline.reset();
    // Diff needs a baseline, so the view falls back to Mean.
    if (phase_view == PhaseView::Diff) phase_view = PhaseView::Mean;
}

bool PhaseLab::has_compatible_baseline() const {
    if (!current || !baseline) return false;
    if (!current->rows_match_steps() || !baseline->rows_match_steps()) return false;
    // Both grids must have rows matching their steps and the same axes, parameters and order
    // label.
    return current->x_steps == baseline->x_steps && current->y_steps == baseline->y_steps &&
           current->x_param == baseline->x_param && current->y_param == baseline->y_param &&
           current->order_label == baseline->order_label;
}

Conceptos scaled_conceptos(const Conceptos& conceptos) {
    Conceptos scaled = conceptos;
    for (Concepto& c : scaled.items) {
        // Positions and radius shrink by 40/240, so a concept at 120 lands at 20.
        c.pos_x *= kSmallWorldScale;
        c.pos_y *= kSmallWorldScale;
        c.radius *= kSmallWorldScale;
    }
    return scaled;
}

}  // namespace florvane
