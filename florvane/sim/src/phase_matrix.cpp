/*
 * Holds a y_steps × x_steps grid of values and of their standard deviations, indexed [r][c] with r
 * the y lever step and c the x lever step. recompute_range caches the finite minimum and maximum
 * and the largest finite deviation, and norm_at, norm_std_at and to_ascii scale cells by them, so
 * it has to run again whenever the values change. diff subtracts a baseline on the same axes cell
 * by cell into a PhaseDiff that carries its own scale. to_csv_long and to_ascii render the grid as
 * one CSV row per cell and as a text heat map.
 */
#include "florvane-sim/phase_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace florvane {

namespace {

// A NaN is returned as it is, so an undefined cell stays NaN after normalising.
float clamp_keep_nan(float v, float lo, float hi) {
    return std::isnan(v) ? v : std::clamp(v, lo, hi);
}

// printf into a std::string.
[[gnu::format(printf, 2, 3)]] void append(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count is an encoding error, and nothing is appended then.
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    // Output of 256 bytes or more is formatted a second time into a buffer sized from the first
    // count. The argument list has to be restarted because the first vsnprintf used it up.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    out.append(big.data(), static_cast<std::size_t>(n));
}

}  // namespace

// Evenly spaced from lo at i = 0 to hi at i = steps − 1: with 5 steps, lo 0 and hi 2, i = 1 gives
// 0.5. One step or none gives lo, which avoids dividing by zero.
float lever_value(std::uint64_t i, std::uint64_t steps, float lo, float hi) {
    if (steps <= 1) return lo;
    return static_cast<float>(i) / static_cast<float>(steps - 1) * (hi - lo) + lo;
}

// This is the shape that indexing by [r][c] relies on, checked for both values and std.
bool PhaseMatrix::rows_match_steps() const {
    const auto matches = [&](const PhaseRows& rows) {
        return rows.size() == y_steps && std::ranges::all_of(rows, [&](const std::vector<float>& row) {
                   return row.size() == x_steps;
               });
    };
    return matches(values) && matches(std);
}

// Non-finite values are skipped, and when none is finite the range falls back to [0, 1]. std_max
// stays 0 when no deviation is finite and positive.
void PhaseMatrix::recompute_range() {
    bool any = false;
    float lo = 0, hi = 0;
    for (const auto& row : values)
        for (const float v : row) {
            if (!std::isfinite(v)) continue;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    min = any ? lo : 0.0f;
    max = any ? hi : 1.0f;
    std_max = 0.0f;
    for (const auto& row : std)
        for (const float v : row)
            if (std::isfinite(v) && v > std_max) std_max = v;
}

float PhaseMatrix::norm_at(std::uint64_t c, std::uint64_t r) const {
    const float span = max - min;
    // When all finite values are equal, every cell maps to 0 instead of dividing by zero. With min
    // 2 and max 6, a value of 3 gives 0.25.
    if (std::abs(span) < 1e-9f) return 0.0f;
    return clamp_keep_nan((values[r][c] - min) / span, 0.0f, 1.0f);
}

float PhaseMatrix::norm_std_at(std::uint64_t c, std::uint64_t r) const {
    // With no positive deviation every cell reads 0.
    if (std_max < 1e-9f) return 0.0f;
    return clamp_keep_nan(std[r][c] / std_max, 0.0f, 1.0f);
}

float PhaseMatrix::x_at(std::uint64_t c) const {
    return lever_value(c, x_steps, x_min, x_max);
}
float PhaseMatrix::y_at(std::uint64_t r) const {
    return lever_value(r, y_steps, y_min, y_max);
}

// The lever ranges are not compared, and the result takes this matrix's ranges. The row check
// guards the [r][c] reads below against short rows.
std::expected<PhaseDiff, std::string> PhaseMatrix::diff(const PhaseMatrix& baseline) const {
    if (x_steps != baseline.x_steps || y_steps != baseline.y_steps || x_param != baseline.x_param ||
        y_param != baseline.y_param || order_label != baseline.order_label)
        return std::unexpected("las matrices no son comparables (ejes/grilla/orden distintos)");
    if (!rows_match_steps() || !baseline.rows_match_steps())
        return std::unexpected("las filas de la matriz no coinciden con su grilla");
    PhaseDiff d;
    // Copying gives d.values the grid's shape before each cell is overwritten.
    d.values = values;
    for (std::uint64_t r = 0; r < y_steps; ++r)
        for (std::uint64_t c = 0; c < x_steps; ++c) {
            const float v = values[r][c] - baseline.values[r][c];
            d.values[r][c] = v;
            // Only finite differences set the scale, so NaN or infinite cells cannot dominate it.
            if (std::isfinite(v)) d.max_abs = std::max(d.max_abs, std::abs(v));
        }
    d.x_param = x_param;
    d.y_param = y_param;
    d.order_label = order_label;
    d.x_steps = x_steps;
    d.y_steps = y_steps;
    d.x_min = x_min;
    d.x_max = x_max;
    d.y_min = y_min;
    d.y_max = y_max;
    return d;
}

// The sign is kept: with max_abs 4, a cell of −2 gives −0.5.
float PhaseDiff::norm_signed_at(std::uint64_t c, std::uint64_t r) const {
    if (max_abs < 1e-9f) return 0.0f;
    return clamp_keep_nan(values[r][c] / max_abs, -1.0f, 1.0f);
}

// A header naming the columns after both parameters and the order label, then one row per cell
// with y outer and x inner.
std::string PhaseMatrix::to_csv_long() const {
    std::string out;
    append(out, "%s_x,%s_y,%s,std\n", x_param.c_str(), y_param.c_str(), order_label.c_str());
    for (std::uint64_t r = 0; r < y_steps; ++r)
        for (std::uint64_t c = 0; c < x_steps; ++c)
            append(out, "%.6f,%.6f,%.6f,%.6f\n", double(x_at(c)), double(y_at(r)), double(values[r][c]),
                   double(std[r][c]));
    return out;
}

std::string PhaseMatrix::to_ascii() const {
    static constexpr char kRamp[] = " .:-=+*#%@";
    std::string out = "\n";
    append(out, "  DIAGRAMA DE FASES · orden = %s · [%.4f … %.4f]\n", order_label.c_str(), double(min),
           double(max));
    append(out, "  y = %s  (arriba = %.3f)\n", y_param.c_str(), double(y_max));
    append(out, "  x = %s  (derecha = %.3f)\n\n", x_param.c_str(), double(x_max));
    // The 1e-9 floor keeps a flat matrix from dividing by zero, and all its cells then print as
    // the lowest ramp character.
    const float span = std::max(max - min, 1e-9f);
    // Rows print from the last step down, so the largest y is at the top.
    for (std::uint64_t r = y_steps; r-- > 0;) {
        append(out, "  %7.3f │", double(y_at(r)));
        for (std::uint64_t c = 0; c < x_steps; ++c) {
            const float t = std::clamp((values[r][c] - min) / span, 0.0f, 1.0f);
            // The normalised value rounds to one of the ten ramp characters: t 0.5 gives 4.5,
            // which rounds to 5, '+'. NaN cells print blank, and each cell is printed twice to
            // keep it roughly square.
            const char cell = std::isnan(values[r][c]) ? ' ' : kRamp[static_cast<int>(std::round(9.0f * t))];
            out += cell;
            out += cell;
        }
        out += '\n';
    }
    out += "          └";
    for (std::uint64_t k = 0; k < 2 * x_steps; ++k)
        out += "─";
    out += '\n';
    std::string low;
    append(low, "%.3f", double(x_min));
    // Places x_max near the right end of the 2·x_steps wide axis by taking the low label's width
    // and 7 characters for the high label off the axis width, floored at zero.
    const std::int64_t pad = std::max<std::int64_t>(
        2 * static_cast<std::int64_t>(x_steps) - static_cast<std::int64_t>(low.size()) - 7, 0);
    append(out, "           %s%s%.3f\n", low.c_str(), std::string(static_cast<std::size_t>(pad), ' ').c_str(),
           double(x_max));
    append(out, "\n  rampa baja→alta: `%s`\n", kRamp);
    // The ensemble line appears only when each cell averages more than one repetition.
    if (reps > 1)
        append(out, "  ensemble: %llu reps/celda · σ máx = %.4f (alto = frontera crítica / ruido)\n",
               static_cast<unsigned long long>(reps), double(std_max));
    out += '\n';
    return out;
}

}  // namespace florvane
