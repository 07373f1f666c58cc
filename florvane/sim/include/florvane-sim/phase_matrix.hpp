#pragma once
// The result of a phase sweep: mean and spread of one order parameter for every
// cell of a grid over two levers, its signed difference against a baseline, and
// two text exports.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace florvane {

using PhaseRows = std::vector<std::vector<float>>;  // y_steps rows of x_steps values

// The lever value of column (or row) i of `steps` over [lo, hi], in f32:
// i / (steps - 1) × (hi - lo) + lo, and lo for a single step.
float lever_value(std::uint64_t i, std::uint64_t steps, float lo, float hi);

struct PhaseMatrix {
    PhaseRows values;
    std::string x_param;
    std::string y_param;
    std::string order_label;
    PhaseRows std;
    std::uint64_t x_steps = 0;
    std::uint64_t y_steps = 0;
    std::uint64_t reps = 1;
    float x_min = 0, x_max = 0;
    float y_min = 0, y_max = 0;
    float min = 0, max = 1;
    float std_max = 0;

    // `values` and `std` each hold `y_steps` rows of `x_steps` entries. A
    // matrix that comes from elsewhere than a sweep is not trusted to.
    [[nodiscard]] bool rows_match_steps() const;
    // min and max of the finite values (0 and 1 when there is none); std_max of
    // the finite spreads, at least 0.
    void recompute_range();
    // The value of cell (c, r) in [0, 1] over [min, max]; 0 for a flat matrix.
    float norm_at(std::uint64_t c, std::uint64_t r) const;
    float norm_std_at(std::uint64_t c, std::uint64_t r) const;
    // The lever values of a column and of a row.
    float x_at(std::uint64_t c) const;
    float y_at(std::uint64_t r) const;

    // This matrix minus the baseline; an error when the grids, levers or order
    // labels differ (ranges and repetitions are not compared), or when either
    // matrix's rows do not match its steps.
    [[nodiscard]] std::expected<struct PhaseDiff, std::string> diff(const PhaseMatrix& baseline) const;

    std::string to_csv_long() const;
    std::string to_ascii() const;

    bool operator==(const PhaseMatrix&) const = default;
};

struct PhaseDiff {
    PhaseRows values;
    std::string x_param;
    std::string y_param;
    std::string order_label;
    std::uint64_t x_steps = 0;
    std::uint64_t y_steps = 0;
    float x_min = 0, x_max = 0;
    float y_min = 0, y_max = 0;
    float max_abs = 0;

    // The difference of cell (c, r) in [-1, 1] over the largest magnitude.
    float norm_signed_at(std::uint64_t c, std::uint64_t r) const;

    bool operator==(const PhaseDiff&) const = default;
};

}  // namespace florvane
