#pragma once
// The nearest-agent search through the context's buckets, shared by the public
// search and the tick's index: the walk over rings of buckets and the running best.

#include <florvane-core/world.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace florvane {

// The running nearest of the indexed search. A candidate replaces the best when it
// is nearer, or as near with a lower index; the first one is taken whatever its
// distance. Past the first, the best is therefore the least (distance, index)
// pair among the candidates seen, in whatever order they come, and a distance
// that is not a number never wins; only a first one that is not a number stays
// best for good.
class NearestScan {
  public:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    NearestScan(const Lemmings& l, std::uint64_t i)
        : xs_(l.x.data()), ys_(l.y.data()), xi_(l.x[i]), yi_(l.y[i]), i_(i), population_(l.size()) {}

    float xi() const { return xi_; }
    float yi() const { return yi_; }
    std::uint64_t best() const { return best_; }
    float best_d() const { return best_d_; }
    bool found() const { return best_ != kNone; }
    // True once nothing later can replace the best: the first candidate's
    // distance is not a number.
    bool settled() const { return best_ != kNone && std::isnan(best_d_); }

    // The agents of a bucket list from entry `from` on, positions read from the agents.
    void scan(const std::vector<std::uint32_t>& bucket, std::size_t from = 0) {
        const std::uint32_t* js = bucket.data();
        const std::size_t n = bucket.size();
        std::size_t k = from;
        for (; k < n && best_ == kNone; ++k)
            take(js[k]);
        // Four candidates at a time: their distances in one vector, the same
        // operations in the same order as one at a time, and the exact rule only
        // for a block where some candidate is at most as far as the best.
        for (; k + 4 <= n; k += 4) {
            const std::uint32_t j0 = js[k], j1 = js[k + 1], j2 = js[k + 2], j3 = js[k + 3];
            if (std::max(std::max(j0, j1), std::max(j2, j3)) >= population_) {
                take(j0), take(j1), take(j2), take(j3);
                continue;
            }
            const F4 x = {xs_[j0], xs_[j1], xs_[j2], xs_[j3]};
            const F4 y = {ys_[j0], ys_[j1], ys_[j2], ys_[j3]};
            offer_block(js + k, distances(x, y));
        }
        for (; k < n; ++k)
            take(js[k]);
    }

    // n agents with their positions side by side: ids[k] stands at (xs[k], ys[k]).
    // The ids must be below the population.
    void scan_slots(const std::uint32_t* ids, const float* xs, const float* ys, std::size_t n) {
        std::size_t k = 0;
        for (; k < n && best_ == kNone; ++k)
            offer(ids[k], distance(xs[k], ys[k]));
        for (; k + 4 <= n; k += 4) {
            F4 x, y;
            std::memcpy(&x, xs + k, sizeof x);
            std::memcpy(&y, ys + k, sizeof y);
            offer_block(ids + k, distances(x, y));
        }
        for (; k < n; ++k)
            offer(ids[k], distance(xs[k], ys[k]));
    }

  private:
    using F4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));

    float distance(float x, float y) const {
        const float dx = xi_ - x;
        const float dy = yi_ - y;
        return dx * dx + dy * dy;
    }
    F4 distances(F4 x, F4 y) const {
        const F4 dx = xi_ - x;
        const F4 dy = yi_ - y;
        return dx * dx + dy * dy;
    }
    void offer_block(const std::uint32_t* js, F4 d) {
        const I4 near = d <= best_d_;
        if ((near[0] | near[1] | near[2] | near[3]) == 0) return;
        offer(js[0], d[0]), offer(js[1], d[1]), offer(js[2], d[2]), offer(js[3], d[3]);
    }
    void take(std::uint64_t j) {
        if (j == i_ || j >= population_) return;
        offer(j, distance(xs_[j], ys_[j]));
    }
    void offer(std::uint64_t j, float d) {
        if (j == i_) return;
        if (best_ == kNone || d < best_d_ || (d == best_d_ && j < best_)) {
            best_ = j;
            best_d_ = d;
        }
    }

    const float* xs_;
    const float* ys_;
    float xi_, yi_;
    std::uint64_t i_;
    std::uint64_t population_;
    std::uint64_t best_ = kNone;
    float best_d_ = 0;
};

// Walks the rings of buckets around agent i's bucket, calling visit(bucket) for
// each bucket of the grid of buckets in ring order, and stops after a ring once
// the best is at least as near as the ring's inner edge. The context's index
// must be on.
template <typename Visit>
std::uint64_t walk_rings(const World& world, std::uint64_t i, NearestScan& scan, Visit&& visit) {
    const TickCtx& ctx = world.ctx;
    const std::int64_t bs = ctx.bucket_size;
    const auto [cx, cy] = world.grid.clamp_cell(world.lemmings.x[i], world.lemmings.y[i]);
    const std::int64_t bx = static_cast<std::int64_t>(cx) / bs;
    const std::int64_t by = static_cast<std::int64_t>(cy) / bs;
    const std::int64_t cols = static_cast<std::int64_t>(ctx.bucket_cols);
    const std::int64_t rows = static_cast<std::int64_t>(ctx.bucket_rows);
    const std::int64_t reach = std::max(cols, rows);
    const auto at = [&](std::int64_t col, std::int64_t row) {
        if (col < 0 || row < 0 || col >= cols || row >= rows) return;
        const std::uint64_t bucket = static_cast<std::uint64_t>(row * cols + col);
        if (bucket < ctx.buckets.size()) visit(bucket);
    };
    for (std::int64_t r = 0; r <= reach; ++r) {
        for (std::int64_t row = by - r; row <= by + r; ++row) {
            if (row == by - r || row == by + r) {
                for (std::int64_t col = bx - r; col <= bx + r; ++col)
                    at(col, row);
            } else {
                at(bx - r, row);
                at(bx + r, row);
            }
            if (scan.settled()) return scan.best();
        }
        if (scan.found()) {
            const float reached = static_cast<float>(r * bs);
            if (reached * reached >= scan.best_d()) return scan.best();
        }
    }
    return scan.best();
}

}  // namespace florvane
