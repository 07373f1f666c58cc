#include "florvane-physics/tick_index.hpp"

#include "nearest_scan.hpp"

#include <suite-base/check.hpp>

#include <cmath>
#include <limits>

namespace florvane {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// How far below any distance to a point of [lo, hi] the distance along one axis
// can go: 0 inside, else the gap to the nearer end, rounded as the distance test
// rounds (a coordinate farther away never rounds to a smaller gap).
float gap(float v, float lo, float hi) {
    if (v < lo) return lo - v;
    if (v > hi) return v - hi;
    return 0.0f;
}

}  // namespace

void TickIndex::rebuild(const World& world) {
    const TickCtx& ctx = world.ctx;
    on_ = ctx.bucket_size != 0 && !ctx.buckets.empty();
    if (!on_) return;
    const Lemmings& l = world.lemmings;
    const std::uint64_t count = ctx.buckets.size();
    start_.resize(count + 1);
    boxes_.assign(count, Box{kInf, -kInf, kInf, -kInf});
    place_of_.assign(l.size(), Place{0, 0});
    std::uint64_t slots = 0;
    for (const auto& bucket : ctx.buckets)
        slots += bucket.size();
    ids_.resize(slots);
    xs_.resize(slots);
    ys_.resize(slots);
    std::uint32_t slot = 0;
    start_[0] = 0;
    for (std::uint64_t b = 0; b < count; ++b) {
        for (const std::uint32_t j : ctx.buckets[b]) {
            suite::check(j < l.size(), "TickIndex: índice de agente fuera de rango en el contexto");
            place_of_[j] = Place{slot, static_cast<std::uint32_t>(b)};
            ids_[slot] = j;
            xs_[slot] = l.x[j];
            ys_[slot] = l.y[j];
            grow(b, l.x[j], l.y[j]);
            ++slot;
        }
        start_[b + 1] = slot;
    }
}

void TickIndex::grow(std::uint64_t bucket, float x, float y) {
    // A position that is not a number never beats a found best: no box needs it.
    if (std::isnan(x) || std::isnan(y)) return;
    Box& box = boxes_[bucket];
    box.x0 = std::min(box.x0, x);
    box.x1 = std::max(box.x1, x);
    box.y0 = std::min(box.y0, y);
    box.y1 = std::max(box.y1, y);
}

void TickIndex::moved(const World& world, std::uint64_t i) {
    if (!on_) return;
    suite::check(i < place_of_.size(), "TickIndex::moved: el agente no estaba en la reconstrucción");
    const Place place = place_of_[i];
    const float x = world.lemmings.x[i];
    const float y = world.lemmings.y[i];
    xs_[place.slot] = x;
    ys_[place.slot] = y;
    grow(place.bucket, x, y);
}

void TickIndex::born(const World& world, std::uint64_t j) {
    if (!on_) return;
    const TickCtx& ctx = world.ctx;
    const float x = world.lemmings.x[j];
    const float y = world.lemmings.y[j];
    const auto [cx, cy] = world.grid.clamp_cell(x, y);
    const std::uint64_t bs = ctx.bucket_size;
    const std::uint64_t bucket = (cy / bs) * ctx.bucket_cols + cx / bs;
    if (bucket < boxes_.size()) grow(bucket, x, y);
}

std::optional<std::uint64_t> TickIndex::nearest(const World& world, std::uint64_t i) const {
    suite::check(on_, "TickIndex::nearest con el índice apagado");
    const TickCtx& ctx = world.ctx;
    NearestScan scan(world.lemmings, i);
    const auto visit = [&](std::uint64_t bucket) __attribute__((always_inline)) {
        // A bucket whose box is farther than the best holds no agent that could
        // replace it, not even on a tie.
        if (scan.found()) {
            const Box& box = boxes_[bucket];
            const float dx = gap(scan.xi(), box.x0, box.x1);
            const float dy = gap(scan.yi(), box.y0, box.y1);
            if (dx * dx + dy * dy > scan.best_d()) return;
        }
        const std::uint32_t first = start_[bucket];
        const std::uint32_t n = start_[bucket + 1] - first;
        scan.scan_slots(ids_.data() + first, xs_.data() + first, ys_.data() + first, n);
        // Children born since the rebuild follow in the context's list.
        const std::vector<std::uint32_t>& list = ctx.buckets[bucket];
        if (list.size() > n) scan.scan(list, n);
    };
    const std::uint64_t best = walk_rings(world, i, scan, visit);
    if (best == NearestScan::kNone) return std::nullopt;
    return best;
}

}  // namespace florvane
