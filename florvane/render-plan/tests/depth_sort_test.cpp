/*
 * Checks that depth sorting of Quad and Polygon lists puts items in the same order as a plain
 * stable sort by depth with NaN depths moved to the end. Each item carries its input index in an x
 * coordinate, so any reordering of tied depths shows up. Depths come from seeded random shapes
 * that vary the count, range, rounding step and special values. Each shape goes through
 * stable_depth_sort and depth_sort. Separate cases merge an appended unsorted run onto a sorted
 * head, and check that reserved capacity survives a sort.
 */
#include <florvane-render-plan/depth_sort.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace florvane {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Items tagged with their emission index (in `x`) so that stability shows.
template <typename T>
std::vector<T> tagged(const std::vector<float>& depths) {
    std::vector<T> items(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) {
        // The index is stored as a float, which is exact up to 2^24, far above the 60000 items of
        // the largest shape, so no two tags collide.
        items[i].depth = depths[i];
        if constexpr (std::is_same_v<T, Quad>)
            items[i].x = static_cast<float>(i);
        else
            items[i].points[0].x = static_cast<float>(i);
    }
    return items;
}

// The reference: a stable sort by depth with NaN last, written plainly.
template <typename T>
std::vector<T> reference(std::vector<T> items) {
    // NaN is split off because `<` is false both ways against NaN, which would break the ordering
    // std::stable_sort needs. Appending the NaNs afterwards keeps them in their input order.
    std::vector<T> numbers, nans;
    for (const T& item : items)
        (std::isnan(item.depth) ? nans : numbers).push_back(item);
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const T& a, const T& b) { return a.depth < b.depth; });
    numbers.insert(numbers.end(), nans.begin(), nans.end());
    return numbers;
}

template <typename T>
void expect_same_order(const std::vector<T>& got, const std::vector<T>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Compared by bits: NaN depths must line up too.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i].depth), std::bit_cast<std::uint32_t>(want[i].depth))
            << "at " << i;
        // Tied depths cannot tell items apart, so the index tag is what proves the sort was
        // stable.
        if constexpr (std::is_same_v<T, Quad>)
            ASSERT_EQ(got[i].x, want[i].x) << "at " << i;
        else
            ASSERT_EQ(got[i].points[0].x, want[i].points[0].x) << "at " << i;
    }
}

// One input pattern: the item count, the depth spread, the rounding step that makes ties, and a
// value planted at regular places.
struct Shape {
    const char* name;
    std::size_t n;
    float range;    // depths drawn from [0, range) ...
    float quantum;  // ... rounded to multiples of this (many ties)
    float special;  // NaN, infinity or 0 for none, put at a few places
};

std::vector<float> depths_of(const Shape& s, std::uint32_t seed) {
    // A fixed seed gives the same depths on every run with the same standard library, so a failure
    // repeats.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pick(0.0f, s.range);
    std::vector<float> d(s.n);
    for (float& v : d)
        v = std::round(pick(rng) / s.quantum) * s.quantum - s.range / 3;
    // The special value goes at every n/5-th index. For n = 4096 the step is 819, giving indices
    // 0, 819, 1638, 2457, 3276 and 4095, six places in all. For n = 1 the step is clamped to 1, so
    // only index 0 is set.
    if (s.special != 0 || std::isnan(s.special))
        for (std::size_t i = 0; i < s.n; i += std::max<std::size_t>(1, s.n / 5))
            d[i] = s.special;
    return d;
}

TEST(DepthSort, EqualsTheStableSortForEveryShape) {
    const Shape shapes[] = {
        {"tiny", 1, 10, 1, 0},
        {"short list", 500, 50, 0.5f, 0},
        {"just below the bucket pass", 1023, 30, 0.25f, 0},
        {"narrow range, bucket pass", 1024, 15, 0.05f, 0},
        {"map-like", 60000, 479, 0.1f, 0},
        {"fine depths", 20000, 300, 0.001f, 0},
        {"all equal", 5000, 1, 10, 0},
        {"range of 1000 with few items", 1024, 1000, 0.5f, 0},
        {"a NaN among many", 4096, 40, 0.5f, kNaN},
        {"a NaN in a short list", 300, 40, 0.5f, kNaN},
        {"infinities", 4096, 40, 0.5f, kInf},
        {"negative infinities", 4096, 40, 0.5f, -kInf},
        {"huge finite range", 4096, 3e38f, 1e30f, 0},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::vector<float> depths = depths_of(s, 7);
        auto quads = tagged<Quad>(depths);
        auto polygons = tagged<Polygon>(depths);
        // The references are taken from the unsorted copies, before any sort runs in place.
        const auto want_quads = reference(quads);
        const auto want_polygons = reference(polygons);

        // stable_depth_sort gets its own copy, because depth_sort then reorders quads in place.
        auto plain = quads;
        stable_depth_sort(plain);
        expect_same_order(plain, want_quads);
        depth_sort(quads);
        expect_same_order(quads, want_quads);
        depth_sort(polygons);
        expect_same_order(polygons, want_polygons);
    }
}

TEST(DepthSort, MergingAnAppendedRunEqualsSortingTheWhole) {
    const std::vector<float> head = depths_of({"head", 3000, 100, 0.5f, 0}, 1);
    const std::vector<float> tail = depths_of({"tail", 2000, 120, 0.25f, kNaN}, 2);
    std::vector<float> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    auto items = tagged<Quad>(all);
    const auto want = reference(items);
    // The head has no special value, so it holds no NaN and plain `<` is a valid ordering there.
    // The tail plants NaN at 0, 400, …, 1600.
    std::stable_sort(items.begin(), items.begin() + 3000,
                     [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
    stable_depth_sort_after(items, 3000);
    expect_same_order(items, want);
}

// Reserves and then sorts, so depth_sort must leave the vector in a buffer at least as large as
// the one reserved.
TEST(DepthSort, KeepsTheCapacityForLaterAppends) {
    auto items = tagged<Quad>(depths_of({"map", 4096, 50, 0.5f, 0}, 3));
    items.reserve(10000);
    depth_sort(items);
    EXPECT_GE(items.capacity(), 10000u);
}

}  // namespace
}  // namespace florvane
