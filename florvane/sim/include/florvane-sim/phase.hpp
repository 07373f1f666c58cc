#pragma once
// The phase-diagram sweep: many small independent simulations over a grid of two
// parameters (levers), each cell repeated with several seeds, one order
// parameter measured at the end of each run.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>
#include <florvane-sim/phase_matrix.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace florvane {

// What a run measures at its end.
enum class OrderParam : std::uint8_t {
    PolarOrden = 0,
    PolarMean = 1,
    MoranOrden = 2,
    MoranMean = 3,
    N = 4,
    Gini = 5,
    LargestTribe = 6,
};

// "polar[ORDEN]", "N", "gini_E", ...
std::string_view label(OrderParam order);
// A keyword of the order (ASCII letters lower-cased, nothing trimmed).
[[nodiscard]] std::expected<OrderParam, std::string> parse_order(std::string_view text);
// The order parameter of a world as it stands; degenerate worlds give 0.
float extract(OrderParam order, const World& world);

struct PhaseSpec {
    std::string x_param;
    std::string y_param;
    std::uint64_t x_steps = 10;
    std::uint64_t y_steps = 10;
    std::uint64_t reps = 1;
    std::uint64_t ticks = 120;
    std::uint64_t seed = 0;
    float x_min = 0, x_max = 1;
    float y_min = 0, y_max = 1;
    OrderParam order = OrderParam::PolarOrden;
};

// Told (cells done, cells in all) after each finished row, rows in order, on
// the thread that called compute_phase.
using PhaseProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

namespace phase {

// Sets the parameter a lever names; an unknown name leaves `params` as it was.
[[nodiscard]] std::expected<void, std::string> apply_param_override(SimParams& params, std::string_view name,
                                                                    float value);

// Ticks `world` up to `ticks` times (stopping once it has no agents), then
// measures it.
float simulate_order(World world, const SimParams& params, std::uint64_t ticks, OrderParam order);

// The sweep. Errors (fewer than 2 steps, an unknown lever) come before any
// world is made. Cells run on `threads` workers (0: one per core); the matrix is
// the same bit for bit whatever the count.
[[nodiscard]] std::expected<PhaseMatrix, std::string> compute_phase(const PhaseSpec& spec,
                                                                    const SimParams& params,
                                                                    const std::optional<Conceptos>& conceptos,
                                                                    const PhaseProgress& progress,
                                                                    unsigned threads = 0);

}  // namespace phase
}  // namespace florvane
