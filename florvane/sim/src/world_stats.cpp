/*
 * Summarises a world into its population, action counts, mean age, total energy, the variance of
 * each of the four psi traits, a Gini coefficient of energy, and the total of each grid layer.
 * classify_epoch then names an epoch from those figures by a fixed order of threshold tests.
 */
#include "florvane-sim/world_stats.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace florvane {

namespace {

float layer_total(const std::vector<float>& layer) {
    // Summing in double limits rounding over large layers.
    double sum = 0;
    for (const float v : layer)
        sum += v;
    return static_cast<float>(sum);
}

}  // namespace

float gini(std::span<const float> values) {
    if (values.size() < 2) return 0.0f;
    std::vector<float> sorted(values.begin(), values.end());
    // Negative and NaN values count as zero.
    for (float& v : sorted)
        if (!(v >= 0.0f)) v = 0.0f;
    std::sort(sorted.begin(), sorted.end());
    double h = 0;
    double g = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        h += sorted[i];
        g += static_cast<double>(i + 1) * sorted[i];
    }
    // All zero, or all negative, gives 0 instead of dividing by zero.
    if (h <= 0) return 0.0f;
    const double m = static_cast<double>(sorted.size());
    // Sorted {0, 0, 1, 3} give h 4 and g 15, so (30 − 5·4) / (4·4) = 0.625.
    const double coefficient = (2 * g - (m + 1) * h) / (h * m);
    return static_cast<float>(std::clamp(coefficient, 0.0, 1.0));
}

WorldStats WorldStats::from_world(const World& world) {
    WorldStats s;
    const Lemmings& l = world.lemmings;
    const std::uint64_t n = l.size();
    s.population = n;
    if (n > 0) {
        std::uint64_t ages = 0;
        double sum[4] = {}, sum2[4] = {};
        double energy = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (l.action[i] < kActionCount) ++s.action_counts[l.action[i]];
            ages += l.edad[i];
            for (std::size_t d = 0; d < 4; ++d) {
                const double v = l.psi[i][d];
                sum[d] += v;
                sum2[d] += v * v;
            }
            energy += l.energia[i];
        }
        const double count = static_cast<double>(n);
        for (std::size_t d = 0; d < 4; ++d) {
            const double mean = sum[d] / count;
            // Computed as the mean of squares less the squared mean. Rounding can push that below
            // zero, hence the floor at 0.
            s.psi_var[d] = static_cast<float>(std::max(sum2[d] / count - mean * mean, 0.0));
        }
        s.edad_media = static_cast<float>(static_cast<double>(ages) / count);
        s.energia_total = static_cast<float>(energy);
    }
    // Computed even with no agents, where fewer than two values give 0.
    s.gini_energia = gini(l.energia);
    const Grid& g = world.grid;
    s.total_materia = layer_total(g.materia);
    s.total_psique = layer_total(g.psique);
    s.total_poder = layer_total(g.poder);
    s.total_oro = layer_total(g.oro);
    s.total_degradacion = layer_total(g.degradacion);
    return s;
}

// The first test that matches wins. Population 100 with total energy 3000 and materia 9000 gives e
// 30 and m 90, so with gini 0.3 it is EdadDeOro before Auge is tried.
Epoch classify_epoch(const WorldStats& s) {
    // Fewer than five agents is Colapso, which also keeps the divisions below away from zero.
    if (s.population < 5) return Epoch::Colapso;
    const float n = static_cast<float>(s.population);
    const float e = s.energia_total / n;
    const float m = s.total_materia / n;
    if (e < 8.0f && m < 30.0f) return Epoch::Hambruna;
    if (s.gini_energia > 0.55f) return Epoch::Imperio;
    if (e > 25.0f && m > 60.0f && s.gini_energia < 0.35f) return Epoch::EdadDeOro;
    if (m > 80.0f) return Epoch::Auge;
    return Epoch::Equilibrio;
}

}  // namespace florvane
