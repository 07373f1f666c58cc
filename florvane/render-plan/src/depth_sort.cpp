#include "florvane-render-plan/depth_sort.hpp"

#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace florvane {

namespace {

// Ascending depth with every NaN after every number: a strict weak order, so the
// sorts below are defined whatever the depths hold.
bool depth_less(float a, float b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

template <typename T>
void plain_sort(std::span<T> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return depth_less(a.depth, b.depth); });
}

// Stable sort of a short run of indices by the depth of their items; buckets
// usually hold a handful of items, where an insertion sort beats allocating.
template <typename T>
void sort_run(std::uint32_t* first, std::uint32_t* last, std::span<const T> items) {
    const auto less = [&items](std::uint32_t a, std::uint32_t b) {
        return depth_less(items[a].depth, items[b].depth);
    };
    if (last - first > 32) {
        // Long runs are mostly equal depths, already in emission order.
        if (!std::is_sorted(first, last, less)) std::stable_sort(first, last, less);
        return;
    }
    for (std::uint32_t* i = first + 1; i < last; ++i) {
        const std::uint32_t v = *i;
        std::uint32_t* j = i;
        for (; j > first && less(v, *(j - 1)); --j)
            *j = *(j - 1);
        *j = v;
    }
}

// Moves item order[k] to place k for every k, following each cycle of the
// permutation; no second list, so a full map's polygons are written once.
// Leaves `order` as the identity.
template <typename T>
void permute_in_place(std::span<T> items, std::vector<std::uint32_t>& order) {
    for (std::uint32_t k = 0; k < order.size(); ++k) {
        if (order[k] == k) continue;
        T held = std::move(items[k]);
        std::uint32_t place = k;
        for (;;) {
            const std::uint32_t from = order[place];
            order[place] = place;
            if (from == k) {
                items[place] = std::move(held);
                break;
            }
            items[place] = std::move(items[from]);
            place = from;
        }
    }
}

template <typename T>
void bucket_sort(std::span<T> items) {
    const std::size_t n = items.size();
    if (n < 2) return;
    if (n <= 1023 || n > std::numeric_limits<std::uint32_t>::max()) {
        plain_sort(items);
        return;
    }
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (const T& item : items) {
        if (!std::isfinite(item.depth)) {
            plain_sort(items);
            return;
        }
        lo = std::min(lo, item.depth);
        hi = std::max(hi, item.depth);
    }
    const float range = hi - lo;
    if (!std::isfinite(range)) {
        plain_sort(items);
        return;
    }
    // Densest bucket grid (1, 2, 4, 8 or 16 per depth unit) with at most n / 4
    // buckets; compared in double so that a huge range cannot wrap around.
    const double quarter = static_cast<double>(n / 4);
    const auto bucket_count = [range](float density) {
        return static_cast<double>(std::floor(range * density)) + 1.0;
    };
    float density = 1.0f;
    for (const float candidate : {2.0f, 4.0f, 8.0f, 16.0f}) {
        if (bucket_count(candidate) > quarter) break;
        density = candidate;
    }
    if (bucket_count(density) > quarter) {
        plain_sort(items);
        return;
    }
    const auto buckets = static_cast<std::size_t>(bucket_count(density));

    // Counting pass: the end of each bucket's range, then every item's place.
    // Depths are monotone in their bucket, so buckets come out in depth order.
    const auto bucket_of = [&](const T& item) {
        return std::min(suite::saturate_cast<std::uint32_t>(std::floor((item.depth - lo) * density)),
                        static_cast<std::uint32_t>(buckets - 1));
    };
    std::vector<std::uint32_t> ends(buckets, 0);
    for (const T& item : items)
        ++ends[bucket_of(item)];
    for (std::size_t b = 1; b < buckets; ++b)
        ends[b] += ends[b - 1];
    std::vector<std::uint32_t> order(n);  // order[k]: the item that goes to place k
    for (std::size_t i = n; i-- > 0;)
        order[--ends[bucket_of(items[i])]] = static_cast<std::uint32_t>(i);
    // `ends` now holds each bucket's start.
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t first = ends[b];
        const std::size_t last = b + 1 < buckets ? ends[b + 1] : n;
        if (last - first >= 2) sort_run(order.data() + first, order.data() + last, std::span<const T>(items));
    }
    permute_in_place(items, order);
}

}  // namespace

void stable_depth_sort(std::vector<Quad>& items) {
    plain_sort(std::span(items));
}
void stable_depth_sort(std::vector<Polygon>& items) {
    plain_sort(std::span(items));
}

void stable_depth_sort_after(std::vector<Quad>& items, std::size_t sorted) {
    const std::size_t head = std::min(sorted, items.size());
    // The appended run takes the bucket pass, which orders it as the plain sort.
    bucket_sort(std::span(items).subspan(head));
    const auto middle = items.begin() + static_cast<std::ptrdiff_t>(head);
    std::inplace_merge(items.begin(), middle, items.end(),
                       [](const Quad& a, const Quad& b) { return depth_less(a.depth, b.depth); });
}
void depth_sort(std::vector<Quad>& items) {
    bucket_sort(std::span(items));
}
void depth_sort(std::vector<Polygon>& items) {
    bucket_sort(std::span(items));
}

}  // namespace florvane
