#include "florvane-sim/psi_metrics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace florvane {

float polarization_esteban_ray(std::span<const float> values) {
    const std::size_t n = values.size();
    if (n < 2) return 0.0f;
    const auto [lo_it, hi_it] = std::minmax_element(values.begin(), values.end());
    const float lo = *lo_it;
    const float span = *hi_it - lo;
    if (!(span >= 1e-9f)) return 0.0f;
    std::array<std::uint64_t, 8> counts{};
    for (const float v : values) {
        const float b = 8.0f * (v - lo) / span;
        // A value that is not a number goes to bin 0.
        const std::uint64_t bin =
            b >= 1.0f ? std::min<std::uint64_t>(static_cast<std::uint64_t>(std::min(b, 8.0f)), 7) : 0;
        ++counts[bin];
    }
    std::array<double, 8> share{}, centre{};
    for (std::size_t k = 0; k < 8; ++k) {
        share[k] = static_cast<double>(counts[k]) / static_cast<double>(n);
        centre[k] = lo + (k + 0.5) * static_cast<double>(span) / 8.0;
    }
    double p = 0;
    for (std::size_t j = 0; j < 8; ++j) {
        if (counts[j] == 0) continue;
        for (std::size_t k = 0; k < 8; ++k)
            if (counts[k] != 0) p += share[j] * share[j] * share[k] * std::abs(centre[j] - centre[k]);
    }
    return static_cast<float>(p);
}

namespace {

// The agents bucketed into square cells at least the radius wide, so that two
// agents within the radius of each other lie in the same or in adjacent cells.
// Agents whose position is not finite are left out: they are no one's
// neighbour at a finite radius.
class NeighbourCells {
  public:
    // False when the cells would not help: a radius that is not finite, or
    // too few agents, or positions so far apart for the radius that the
    // cells would outnumber them many times.
    bool build(std::span<const float> xs, std::span<const float> ys, float radius) {
        const std::size_t n = xs.size();
        if (n < kFewAgents || !std::isfinite(radius * radius)) return false;
        double lo_x = std::numeric_limits<double>::max(), lo_y = lo_x;
        double hi_x = std::numeric_limits<double>::lowest(), hi_y = hi_x;
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
            lo_x = std::min<double>(lo_x, xs[i]);
            hi_x = std::max<double>(hi_x, xs[i]);
            lo_y = std::min<double>(lo_y, ys[i]);
            hi_y = std::max<double>(hi_y, ys[i]);
        }
        if (lo_x > hi_x) return false;  // no finite position
        // A margin over the radius covers the rounding of the float distance.
        cell_ = static_cast<double>(radius) * 1.001;
        const double wide = (hi_x - lo_x) / cell_, high = (hi_y - lo_y) / cell_;
        if (!(wide < kMaxSide && high < kMaxSide)) return false;
        columns_ = static_cast<std::size_t>(wide) + 1;
        rows_ = static_cast<std::size_t>(high) + 1;
        if (columns_ * rows_ > kCellsPerAgent * n) return false;
        lo_x_ = lo_x;
        lo_y_ = lo_y;

        // A counting sort by cell, each cell's agents in index order.
        cell_of_.assign(n, kNoCell);
        starts_.assign(columns_ * rows_ + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
            cell_of_[i] = column(xs[i]) + row(ys[i]) * columns_;
            ++starts_[cell_of_[i] + 1];
        }
        for (std::size_t c = 1; c < starts_.size(); ++c)
            starts_[c] += starts_[c - 1];
        agents_.resize(starts_.back());
        std::vector<std::size_t> fill(starts_.begin(), starts_.end() - 1);
        for (std::size_t i = 0; i < n; ++i)
            if (cell_of_[i] != kNoCell) agents_[fill[cell_of_[i]]++] = i;
        return true;
    }

    // Calls `near(j)` for every agent in the cell of agent `i` and the eight
    // around it (`i` itself included), cell by cell; nothing for an agent left
    // out.
    template <class Near>
    void around(std::size_t i, Near&& near) const {
        if (cell_of_[i] == kNoCell) return;
        const std::size_t cx = cell_of_[i] % columns_, cy = cell_of_[i] / columns_;
        for (std::size_t y = cy > 0 ? cy - 1 : 0; y <= std::min(cy + 1, rows_ - 1); ++y)
            for (std::size_t x = cx > 0 ? cx - 1 : 0; x <= std::min(cx + 1, columns_ - 1); ++x) {
                const std::size_t c = x + y * columns_;
                for (std::size_t k = starts_[c]; k < starts_[c + 1]; ++k)
                    near(agents_[k]);
            }
    }

  private:
    static constexpr std::size_t kFewAgents = 32;
    static constexpr double kMaxSide = 65536.0;
    static constexpr std::size_t kCellsPerAgent = 16;
    static constexpr std::size_t kNoCell = std::numeric_limits<std::size_t>::max();

    std::size_t column(float x) const {
        return std::min(static_cast<std::size_t>((static_cast<double>(x) - lo_x_) / cell_), columns_ - 1);
    }
    std::size_t row(float y) const {
        return std::min(static_cast<std::size_t>((static_cast<double>(y) - lo_y_) / cell_), rows_ - 1);
    }

    double cell_ = 1.0, lo_x_ = 0.0, lo_y_ = 0.0;
    std::size_t columns_ = 0, rows_ = 0;
    std::vector<std::size_t> cell_of_;
    std::vector<std::size_t> starts_;  // where each cell's agents begin in `agents_`
    std::vector<std::size_t> agents_;
};

// Moran's I of several value columns over the same positions: the neighbour
// pairs are found once and every column accumulates over them in pair order
// (by the first agent's index, then the second's). With many agents the pairs
// are looked for among adjacent cells only, each agent's neighbours put back
// into index order, so the sums, and the result, are those of the scan over
// every pair.
template <std::size_t K>
std::array<float, K> morans_i(const std::array<std::span<const float>, K>& columns, std::span<const float> xs,
                              std::span<const float> ys, float radius) {
    std::array<float, K> result{};
    const std::size_t n = xs.size();
    if (n < 2 || !(radius > 0.0f)) return result;
    std::array<std::vector<double>, K> dev;
    std::array<double, K> s{};
    for (std::size_t c = 0; c < K; ++c) {
        double sum = 0;
        for (const float v : columns[c])
            sum += v;
        const double mean = sum / static_cast<double>(n);
        dev[c].resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            dev[c][i] = static_cast<double>(columns[c][i]) - mean;
            s[c] += dev[c][i] * dev[c][i];
        }
    }
    const float r2 = radius * radius;
    const auto within = [&](std::size_t i, std::size_t j) {
        const float dx = xs[j] - xs[i];
        const float dy = ys[j] - ys[i];
        return dx * dx + dy * dy <= r2;
    };
    std::uint64_t w = 0;
    std::array<double, K> cross{};
    const auto add = [&](std::size_t i, std::size_t j) {
        ++w;
        for (std::size_t c = 0; c < K; ++c)
            cross[c] += dev[c][j] * dev[c][i];
    };
    NeighbourCells cells;
    if (cells.build(xs, ys, radius)) {
        // Agent i's neighbours marked as bits of their indices, then read
        // back lowest first.
        std::vector<std::uint64_t> marks(n / 64 + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t first = marks.size(), last = 0;
            cells.around(i, [&](std::size_t j) {
                const bool near = j != i && within(i, j);
                marks[j / 64] |= static_cast<std::uint64_t>(near) << (j % 64);
                first = std::min(first, j / 64);
                last = std::max(last, j / 64);
            });
            for (std::size_t word = first; word <= last && word < marks.size(); ++word) {
                for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1)
                    add(i, word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
                marks[word] = 0;
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (j != i && within(i, j)) add(i, j);
    }
    if (w == 0) return result;
    for (std::size_t c = 0; c < K; ++c)
        if (s[c] >= 1e-12)
            result[c] =
                static_cast<float>((static_cast<double>(n) / static_cast<double>(w)) * (cross[c] / s[c]));
    return result;
}

}  // namespace

float morans_i_for(std::span<const float> values, std::span<const float> xs, std::span<const float> ys,
                   float radius) {
    return morans_i<1>({values}, xs, ys, radius)[0];
}

PsiMetrics PsiMetrics::from_lemmings(const Lemmings& l, float radius) {
    PsiMetrics m;
    const std::size_t n = l.size();
    if (n < 2) return m;
    std::array<std::vector<float>, 4> traits;
    for (std::size_t d = 0; d < 4; ++d) {
        traits[d].resize(n);
        for (std::size_t i = 0; i < n; ++i)
            traits[d][i] = l.psi[i][d];
        m.polar[d] = polarization_esteban_ray(traits[d]);
    }
    const bool five = l.psi5.size() == n;
    if (five) {
        m.polar_psi5 = polarization_esteban_ray(l.psi5);
        const auto moran =
            morans_i<5>({traits[0], traits[1], traits[2], traits[3], l.psi5}, l.x, l.y, radius);
        std::copy_n(moran.begin(), 4, m.moran.begin());
        m.moran_psi5 = moran[4];
    } else {
        m.moran = morans_i<4>({traits[0], traits[1], traits[2], traits[3]}, l.x, l.y, radius);
    }

    const double count_n = static_cast<double>(n);
    std::array<double, 4> mean{}, var{};
    for (std::size_t d = 0; d < 4; ++d) {
        double sum = 0;
        for (const float v : traits[d])
            sum += v;
        mean[d] = sum / count_n;
        double sq = 0;
        for (const float v : traits[d])
            sq += (v - mean[d]) * (v - mean[d]);
        var[d] = sq / count_n;
    }
    std::array<std::uint64_t, 6> count{};
    std::array<std::array<double, 6>, 4> sum{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t a = l.action[i];
        if (a >= kActionCount) continue;
        ++count[a];
        for (std::size_t d = 0; d < 4; ++d)
            sum[d][a] += l.psi[i][d];
    }
    for (std::size_t d = 0; d < 4; ++d) {
        if (!(var[d] >= 1e-12)) continue;
        for (std::size_t a = 0; a < 6; ++a) {
            const double p = static_cast<double>(count[a]) / count_n;
            if (!(p >= 1e-9 && p <= 0.999999999)) continue;
            m.corr[d][a] =
                static_cast<float>(std::sqrt(p / (1 - p)) *
                                   (sum[d][a] / static_cast<double>(count[a]) - mean[d]) / std::sqrt(var[d]));
        }
    }
    return m;
}

std::optional<KMeansPsi> kmeans_psi(const World& world) {
    const Lemmings& l = world.lemmings;
    const std::size_t n = l.size();
    if (n < 3) return std::nullopt;
    KMeansPsi k;
    k.labels.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        k.labels[i] = static_cast<std::uint8_t>(i % 3);

    // Means of the members in f64; a tribe without members keeps `fallback`.
    const auto recompute = [&](const std::array<std::array<float, 4>, 3>& fallback) {
        std::array<std::array<double, 4>, 3> sum{};
        std::array<std::uint64_t, 3> members{};
        for (std::size_t i = 0; i < n; ++i) {
            ++members[k.labels[i]];
            for (std::size_t d = 0; d < 4; ++d)
                sum[k.labels[i]][d] += l.psi[i][d];
        }
        for (std::size_t t = 0; t < 3; ++t) {
            if (members[t] == 0) {
                k.centroids[t] = fallback[t];
                continue;
            }
            for (std::size_t d = 0; d < 4; ++d)
                k.centroids[t][d] = static_cast<float>(sum[t][d] / static_cast<double>(members[t]));
        }
    };
    recompute({});

    double previous = std::numeric_limits<double>::infinity();
    double inertia = 0;
    while (true) {
        ++k.iterations;
        inertia = 0;
        for (std::size_t i = 0; i < n; ++i) {
            float best = std::numeric_limits<float>::max();
            std::uint8_t label = 0;
            for (std::uint8_t t = 0; t < 3; ++t) {
                float d2 = 0;
                for (std::size_t d = 0; d < 4; ++d) {
                    const float diff = l.psi[i][d] - k.centroids[t][d];
                    d2 += diff * diff;
                }
                if (d2 < best) {
                    best = d2;
                    label = t;
                }
            }
            k.labels[i] = label;
            inertia += best;
        }
        if (std::abs(previous - inertia) < static_cast<double>(1e-4f)) break;
        recompute(k.centroids);
        previous = inertia;
        if (k.iterations >= 20) break;
    }
    for (const std::uint8_t label : k.labels)
        ++k.sizes[label];
    k.inertia = static_cast<float>(inertia);
    return k;
}

}  // namespace florvane
