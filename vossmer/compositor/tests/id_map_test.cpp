/*
 * Tests IdMap, a map from 64-bit ids to values. Random inserts, replacements and erasures are
 * checked against std::map, both for the default map and for the SlotHome variant. Separate cases
 * then check clear, copy and move, reading results through find, for_each, size, empty and
 * bucket_count.
 */
#include "vossmer-compositor/id_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace vossmer::compositor {
namespace {

// Random inserts, replacements and erasures against a reference map, with
// keys that collide in the low bits and keys at the top of the range (all in
// one run of buckets when the low bits place them).
template <typename Map>
void agrees_with_a_reference_map() {
    Map map;
    std::map<std::uint64_t, std::string> reference;
    std::mt19937_64 rng(7);
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    for (int step = 0; step < 20000; ++step) {
        // A pick below 200 gives pick << 32, ids that agree in their low 32 bits. The rest give
        // the 100 ids from max - 299 to max - 200.
        const std::uint64_t pick = rng() % 300;
        const std::uint64_t key = pick < 200 ? pick << 32 : top - pick;
        // A third of the steps erase, and erase must report whether the id was present.
        if (rng() % 3 == 0) {
            EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
        } else {
            const std::string value = std::to_string(step);
            map.insert_or_assign(key, value);
            reference[key] = value;
        }
        // Every 1000 steps, starting at step 0, the contents are compared both ways. Each
        // reference entry must be found, and for_each must visit exactly as many entries, each one
        // matching.
        if (step % 1000 == 0) {
            ASSERT_EQ(map.size(), reference.size());
            for (const auto& [k, v] : reference) {
                const std::string* found = map.find(k);
                ASSERT_NE(found, nullptr) << k;
                EXPECT_EQ(*found, v);
            }
            std::size_t visited = 0;
            map.for_each([&](std::uint64_t k, const std::string& v) {
                ++visited;
                EXPECT_EQ(reference.at(k), v);
            });
            EXPECT_EQ(visited, reference.size());
        }
    }
}

TEST(IdMap, AgreesWithAReferenceMap) {
    {
        SCOPED_TRACE("seeded");
        agrees_with_a_reference_map<IdMap<std::string>>();
    }
    {
        SCOPED_TRACE("slot order");
        agrees_with_a_reference_map<IdMap<std::string, SlotHome>>();
    }
}

TEST(IdMap, ClearKeepsStorageAndDestroysValues) {
    IdMap<std::shared_ptr<int>> map;
    auto value = std::make_shared<int>(1);
    for (std::uint64_t k = 0; k < 100; ++k)
        map.insert_or_assign(k, value);
    const std::size_t buckets = map.bucket_count();
    // 100 copies in the map plus the local one.
    EXPECT_EQ(value.use_count(), 101);
    map.clear();
    // clear destroys every stored value but keeps the bucket array, which bucket_count shows.
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.bucket_count(), buckets);
    EXPECT_EQ(map.find(3), nullptr);
}

TEST(IdMap, CopiesAreIndependentAndMovesLeaveAnEmptyMap) {
    IdMap<int> a;
    a.insert_or_assign(1, 10);
    IdMap<int> b = a;
    // Writing to the copy leaves the original at 10.
    b.insert_or_assign(1, 20);
    EXPECT_EQ(*a.find(1), 10);
    IdMap<int> c = std::move(a);
    EXPECT_EQ(*c.find(1), 10);
    // The moved-from map is empty and stays usable for inserts.
    EXPECT_TRUE(a.empty());  // NOLINT: the moved-from state is specified
    EXPECT_EQ(a.find(1), nullptr);
    a.insert_or_assign(2, 2);
    EXPECT_EQ(*a.find(2), 2);
}

}  // namespace
}  // namespace vossmer::compositor
