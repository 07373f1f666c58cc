#pragma once
// The laboratory's runs on small worlds: the phase-diagram sweep and the
// ensemble of replicas both run on 40 × 40 worlds, a sixth of the live one.
// `PhaseLab` is the sweep's settings, its progress, its last result and the
// baseline frozen for an A/B comparison; only the UI thread reads or changes
// it, a running sweep works on copies.

#include <florvane-core/world.hpp>
#include <florvane-sim/phase.hpp>
#include <florvane-sim/phase_matrix.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace florvane {

// The layer of the diagram shown.
enum class PhaseView : std::uint8_t {
    Mean = 0,   // normalised mean of each cell
    Sigma = 1,  // normalised spread over the runs of each cell
    Diff = 2,   // signed difference to the baseline
};

// A parameter the sweep can vary, as `compute_phase` names it, and the upper
// end of its range (the lower end is 0).
struct PhaseLever {
    std::string_view name;
    float upper;
};

inline constexpr std::array<PhaseLever, 11> kPhaseLevers{{
    {"psi_modulation", 1.0f},
    {"contagion_rate", 0.5f},
    {"social_radius", 30.0f},
    {"homophily_threshold", 2.0f},
    {"policy_period", 60.0f},
    {"regrowth_rate", 0.1f},
    {"metabolic_cost", 0.5f},
    {"carrying_capacity", 100.0f},
    {"extract_rate", 6.0f},
    {"move_cost", 0.5f},
    {"season_amplitude", 1.0f},
}};

// The lever's name; "" for an index past the table.
std::string_view lever_name(std::size_t index);

// The upper end of the named lever's range; 1.0 for a name outside the table.
float param_range(std::string_view lever);

// The sweep's limits.
inline constexpr std::uint64_t kPhaseMinSteps = 4, kPhaseMaxSteps = 24;
inline constexpr std::uint64_t kPhaseMinTicks = 40, kPhaseMaxTicks = 600;
inline constexpr std::uint64_t kPhaseMinReps = 1, kPhaseMaxReps = 8;
inline constexpr std::uint8_t kOrderParamCount = 7;

struct PhaseLab {
    // (done, total) while a sweep runs; none when idle.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> progress{};
    std::optional<PhaseMatrix> current{};   // the last sweep's result
    std::optional<PhaseMatrix> baseline{};  // frozen for the A/B comparison
    std::size_t x_lever = 1;                // into `kPhaseLevers`
    std::size_t y_lever = 3;
    std::uint64_t steps = 10;     // cells per axis, 4..24
    std::uint64_t ticks = 120;    // per run, 40..600
    std::uint64_t reps = 1;       // runs per cell, 1..8
    bool with_conceptos = false;  // the sweep worlds carry the map's concepts, scaled
    PhaseView phase_view = PhaseView::Mean;
    OrderParam order = OrderParam::PolarOrden;

    // New sweep settings over the two levers from 0 to their ranges, `steps` on both
    // axes, with this lab's repetitions, ticks and order and the given seed.
    PhaseSpec spec(std::uint64_t seed) const;

    // Each adds the signed change, then clamps into its range.
    void bump_steps(std::int32_t change);
    void bump_ticks(std::int32_t change);
    void bump_reps(std::int32_t change);
    // The next order parameter, after the last the first.
    void cycle_order();
    // The next lever of an axis (after the last the first), skipping the
    // other axis' lever, so the two never meet.
    void cycle_x();
    void cycle_y();

    // `Mean`; `Sigma` when the setting `reps` is at least 2; `Diff` when the
    // baseline is compatible. In that order.
    std::vector<PhaseView> available_views() const;
    // The next available view after the shown one; the list's second entry
    // (or its only one) when the shown view is no longer offered.
    void toggle_view();
    // The shown view when it is offered, else `Mean`.
    PhaseView effective_view() const;
    // The baseline becomes a copy of the current matrix (none without one).
    void freeze_baseline();
    // No baseline; `Diff` turns into `Mean`.
    void clear_baseline();
    // Both matrices present, their rows matching their steps, with the same
    // step counts, lever names and order label; ranges, repetitions, ticks and
    // seeds are not compared.
    bool has_compatible_baseline() const;

    bool operator==(const PhaseLab&) const = default;
};

// The concepts moved onto a world a sixth of the live one's size: position and
// radius of each times 1/6, everything else copied, order kept.
Conceptos scaled_conceptos(const Conceptos& conceptos);

}  // namespace florvane
