/*
 * Runs the phase sweep: it maps order keywords to labels and measurements, maps lever names to
 * SimParams fields, and spreads the grid's cells over worker threads. compute_phase checks the
 * step counts and both lever names on a scratch copy before building anything. Each cell then
 * seeds its worlds, overrides the two levers, ticks the worlds and reduces the results to a mean
 * and a spread. Each cell writes only its own matrix entry from seeds fixed by its indices, so the
 * result does not depend on which worker ran it.
 */
#include "florvane-sim/phase.hpp"

#include <florvane-core/worldgen.hpp>
#include <florvane-physics/tick.hpp>
#include <florvane-sim/psi_metrics.hpp>
#include <florvane-sim/world_stats.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace florvane {

namespace {

struct OrderInfo {
    OrderParam order;
    std::string_view label;
    std::array<std::string_view, 3> keywords;
};

// label() indexes this table by the enum value, so entries must stay in enum order (PolarOrden = 0
// through LargestTribe = 6). Empty keywords only pad the array; parse_order skips them.
constexpr std::array<OrderInfo, 7> kOrders = {{
    {OrderParam::PolarOrden, "polar[ORDEN]", {"polar_orden", "polar", "polarization"}},
    {OrderParam::PolarMean, "polar[media]", {"polar_mean", "", ""}},
    {OrderParam::MoranOrden, "moran[ORDEN]", {"moran_orden", "moran", ""}},
    {OrderParam::MoranMean, "moran[media]", {"moran_mean", "", ""}},
    {OrderParam::N, "N", {"n", "poblacion", "population"}},
    {OrderParam::Gini, "gini_E", {"gini", "", ""}},
    {OrderParam::LargestTribe, "tribu_max", {"largest_tribe", "tribe", "tribu"}},
}};

struct Lever {
    std::string_view name;
    float SimParams::*field;  // null for the one integer lever
};

constexpr std::array<Lever, 11> kLevers = {{
    {"move_cost", &SimParams::move_cost},
    {"extract_rate", &SimParams::extract_rate},
    {"social_radius", &SimParams::social_radius},
    {"policy_period", nullptr},
    {"regrowth_rate", &SimParams::regrowth_rate},
    {"psi_modulation", &SimParams::psi_effect_modulation},
    {"contagion_rate", &SimParams::contagion_rate},
    {"metabolic_cost", &SimParams::metabolic_cost},
    {"season_amplitude", &SimParams::season_amplitude},
    {"carrying_capacity", &SimParams::carrying_capacity},
    {"homophily_threshold", &SimParams::homophily_threshold},
}};

// The additions run in a fixed order before scaling, so the same four values always give the same
// float.
float mean4(const std::array<float, 4>& v) {
    return (((v[0] + v[1]) + v[2]) + v[3]) * 0.25f;
}

}  // namespace

std::string_view label(OrderParam order) {
    return kOrders[static_cast<std::size_t>(order)].label;
}

// Only ASCII letters are lowered: "POLAR" becomes "polar" and gives PolarOrden, while other bytes
// stay as they are. The error message quotes the lowered text.
std::expected<OrderParam, std::string> parse_order(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    for (const OrderInfo& info : kOrders)
        for (const std::string_view keyword : info.keywords)
            if (!keyword.empty() && keyword == lower) return info.order;
    return std::unexpected(
        "orden desconocido `" + lower +
        "`; opciones: polar_orden, polar_mean, moran_orden, moran_mean, n, gini, largest_tribe");
}

// Each case computes its metric from scratch on the world as given. from_world uses a Moran radius
// of 6, and the "ORDEN" cases read index 0 of the per-trait arrays.
float extract(OrderParam order, const World& world) {
    switch (order) {
        case OrderParam::PolarOrden:
            return PsiMetrics::from_world(world).polar[0];
        case OrderParam::PolarMean:
            return mean4(PsiMetrics::from_world(world).polar);
        case OrderParam::MoranOrden:
            return PsiMetrics::from_world(world).moran[0];
        case OrderParam::MoranMean:
            return mean4(PsiMetrics::from_world(world).moran);
        case OrderParam::N:
            return static_cast<float>(world.lemmings.size());
        case OrderParam::Gini:
            return WorldStats::from_world(world).gini_energia;
        // This is the share of agents in the biggest k-means tribe: sizes {20, 15, 5} over 40
        // agents give 0.5. kmeans_psi gives none below three agents, which returns 0.
        case OrderParam::LargestTribe: {
            if (world.lemmings.empty()) return 0.0f;
            const auto k = kmeans_psi(world);
            if (!k) return 0.0f;
            const std::uint32_t largest = *std::max_element(k->sizes.begin(), k->sizes.end());
            return static_cast<float>(largest) / static_cast<float>(world.lemmings.size());
        }
    }
    // Reached only by a value outside the enum's seven cases.
    return 0.0f;
}

namespace phase {

// The lookup is an exact, case-sensitive match on the lever name, unlike parse_order. For
// policy_period, 2.5 rounds to 3, -1 is clamped to 0, and NaN also gives 0 because fmax returns
// the non-NaN operand.
std::expected<void, std::string> apply_param_override(SimParams& params, std::string_view name, float value) {
    for (const Lever& lever : kLevers) {
        if (lever.name != name) continue;
        if (lever.field) {
            params.*lever.field = value;
        } else {
            // Rounded half away from zero, saturating; NaN gives 0.
            params.policy_reeval_period =
                suite::saturate_cast<std::uint32_t>(std::round(std::fmax(value, 0.0f)));
        }
        return {};
    }
    return std::unexpected("param desconocido `" + std::string(name) +
                           "`; opciones: psi_modulation, contagion_rate, social_radius, homophily_threshold, "
                           "policy_period, regrowth_rate, metabolic_cost, carrying_capacity, extract_rate, "
                           "move_cost, season_amplitude");
}

// The world is taken by value; run_cell moves its freshly seeded world in, so each run owns and
// consumes its own copy.
float simulate_order(World world, const SimParams& params, std::uint64_t ticks, OrderParam order) {
    for (std::uint64_t t = 0; t < ticks; ++t) {
        tick::tick(world, params);
        if (world.lemmings.empty()) break;
    }
    return extract(order, world);
}

namespace {

// Every cell of the sweep, independent of the others.
struct Sweep {
    const PhaseSpec& spec;
    const SimParams& params;
    const std::optional<Conceptos>& conceptos;
    std::uint64_t reps;

    // The cell seed spaces cells 1000 apart. For example, c = 2, r = 1, x_steps = 10 and seed = 7
    // give (2 + 10) × 1000 + 7 = 12007, and the repetitions use 12007 onward. Cells share no seed
    // while reps stays below 1000.
    std::pair<float, float> run_cell(std::uint64_t r, std::uint64_t c) const {
        const float y = lever_value(r, spec.y_steps, spec.y_min, spec.y_max);
        const float x = lever_value(c, spec.x_steps, spec.x_min, spec.x_max);
        const std::uint64_t cell_seed = (c + r * spec.x_steps) * 1000 + spec.seed;
        double sum = 0;
        double squares = 0;
        // reps comes from m.reps, which is at least 1, so the division by n below never divides by
        // zero.
        for (std::uint64_t i = 0; i < reps; ++i) {
            World world = worldgen::seed(cell_seed + i, 40, 120, {});
            if (conceptos) world.conceptos = *conceptos;
            SimParams run = params;
            // Both levers were checked before any world was made.
            (void)apply_param_override(run, spec.x_param, x);
            (void)apply_param_override(run, spec.y_param, y);
            const double value = simulate_order(std::move(world), run, spec.ticks, spec.order);
            sum += value;
            squares += value * value;
        }
        // This is the population spread, computed in double. Values 1 and 3 give a mean of 2 and
        // 10/2 − 4 = 1, so the spread is 1. The max with 0 absorbs a slightly negative variance
        // from rounding.
        const double n = static_cast<double>(reps);
        const double mean = sum / n;
        return {static_cast<float>(mean),
                static_cast<float>(std::sqrt(std::max(squares / n - mean * mean, 0.0)))};
    }
};

}  // namespace

std::expected<PhaseMatrix, std::string> compute_phase(const PhaseSpec& spec, const SimParams& params,
                                                      const std::optional<Conceptos>& conceptos,
                                                      const PhaseProgress& progress, unsigned threads) {
    // The levers are checked with x_min and y_min on a throwaway copy; only the names can fail
    // here.
    if (spec.x_steps < 2 || spec.y_steps < 2)
        return std::unexpected("x_steps e y_steps deben ser ≥ 2 (recibí " + std::to_string(spec.x_steps) +
                               "×" + std::to_string(spec.y_steps) + ")");
    SimParams scratch = params;
    if (auto ok = apply_param_override(scratch, spec.x_param, spec.x_min); !ok)
        return std::unexpected(ok.error());
    if (auto ok = apply_param_override(scratch, spec.y_param, spec.y_min); !ok)
        return std::unexpected(ok.error());

    PhaseMatrix m;
    // A spec with 0 reps runs each cell once.
    m.reps = std::max<std::uint64_t>(spec.reps, 1);
    m.values.assign(spec.y_steps, std::vector<float>(spec.x_steps, 0.0f));
    m.std = m.values;
    const Sweep sweep{spec, params, conceptos, m.reps};
    const std::uint64_t cells = spec.x_steps * spec.y_steps;

    // hardware_concurrency may report 0, hence the floor of 1. Capping at the cell count keeps
    // workers from starting with nothing to take.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, cells));
    const auto store = [&](std::uint64_t r, std::uint64_t c) {
        const auto [mean, spread] = sweep.run_cell(r, c);
        m.values[r][c] = mean;
        m.std[r][c] = spread;
    };
    if (threads == 1) {
        for (std::uint64_t r = 0; r < spec.y_steps; ++r) {
            for (std::uint64_t c = 0; c < spec.x_steps; ++c)
                store(r, c);
            // The serial path reports after each row, with the same counts the threaded path
            // gives.
            if (progress) progress((r + 1) * spec.x_steps, cells);
        }
    } else {
        // Workers take cells in row-major order; this thread reports each row
        // once it is complete, rows in order, so the progress is the serial one.
        std::atomic<std::uint64_t> next{0};
        std::vector<std::uint64_t> row_done(spec.y_steps, 0);
        std::mutex mutex;
        std::condition_variable row_finished;
        const auto work = [&] {
            // Each atomic post-increment hands out a distinct cell index. A worker exits on the
            // first index at or past cells.
            for (std::uint64_t cell = next++; cell < cells; cell = next++) {
                const std::uint64_t r = cell / spec.x_steps;
                store(r, cell % spec.x_steps);  // each cell written by exactly one worker
                std::lock_guard lock(mutex);
                // row_done is shared by all workers and the reporting thread, so every increment
                // and test happens under the mutex.
                if (++row_done[r] == spec.x_steps) row_finished.notify_all();
            }
        };
        // The jthreads join when pool goes out of scope, which happens after every row has been
        // reported. All cell writes are therefore finished before m is read below.
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back(work);
        for (std::uint64_t r = 0; r < spec.y_steps; ++r) {
            {
                std::unique_lock lock(mutex);
                // The predicate form also covers rows that finished before this thread began
                // waiting, and spurious wakeups.
                row_finished.wait(lock, [&] { return row_done[r] == spec.x_steps; });
            }
            if (progress) progress((r + 1) * spec.x_steps, cells);
        }
    }

    // The metadata is filled in only after all cells are stored; recompute_range then derives min,
    // max and std_max from the finished values.
    m.x_param = spec.x_param;
    m.y_param = spec.y_param;
    m.order_label = std::string(label(spec.order));
    m.x_steps = spec.x_steps;
    m.y_steps = spec.y_steps;
    m.x_min = spec.x_min;
    m.x_max = spec.x_max;
    m.y_min = spec.y_min;
    m.y_max = spec.y_max;
    m.recompute_range();
    return m;
}

}  // namespace phase
}  // namespace florvane
