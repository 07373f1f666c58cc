// The voxel renderer's arithmetic that needs no device: pool sizing and
// growth, the scissor of a viewport, the refusal texts.
#include <vossmer-3d/error.hpp>
#include <vossmer-3d/viewport.hpp>
#include <vossmer-3d/voxel_renderer.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace vossmer::v3d {
namespace {

TEST(PoolSize, Table) {
    struct Row {
        std::uint32_t occupied;
        PoolSize want;
    };
    const Row rows[] = {
        {0, {64, 4, 4}},         // the cube root of 64 is exactly 4
        {1, {65, 5, 3}},         // just past a cube
        {900, {1414, 12, 10}},   //
        {2964, {4510, 17, 16}},  // the application's world at tick 0
        {5400, {8164, 21, 19}},  // every brick of the application's grid occupied
        {100, {214, 6, 6}},      //
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.occupied);
        const PoolSize got = pool_size(row.occupied);
        EXPECT_EQ(got, row.want);
        EXPECT_GE(std::uint64_t{got.s} * got.s * got.z, got.capacity);
    }
}

TEST(PoolGrowth, Table) {
    struct Row {
        std::uint32_t z;
        std::uint32_t max3d;
        std::uint32_t want;
    };
    const Row rows[] = {
        {4, 2048, 12},     // by 8 while below 18
        {17, 2048, 25},    //
        {18, 2048, 27},    // then by half
        {25, 2048, 37},    //
        {250, 2048, 256},  // stops at the device's limit (8·z ≤ 2048)
        {256, 2048, 256},  // cannot grow
        {4, 64, 8},        // a small device
        {9, 64, 9},        // already past a limit: never shrinks
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.z << " within " << row.max3d);
        EXPECT_EQ(grown_pool_depth(row.z, row.max3d), row.want);
    }
}

TEST(Scissor, Table) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        Viewport viewport;
        std::optional<ScissorRect> want;
    };
    const Row rows[] = {
        {"inside", {16, 16, 32, 32}, ScissorRect{16, 16, 32, 32}},
        {"left of the target", {-10, 0, 100, 50}, ScissorRect{0, 0, 64, 50}},
        {"fractions truncate", {1.9f, 2.5f, 10.7f, 3.2f}, ScissorRect{1, 2, 10, 3}},
        {"x at the width", {64, 0, 10, 10}, std::nullopt},
        {"x right of the width", {80, 0, 10, 10}, std::nullopt},
        {"y below the height", {0, 64, 10, 10}, std::nullopt},
        {"zero width", {0, 0, 0, 10}, std::nullopt},
        {"negative height", {0, 0, 10, -5}, std::nullopt},
        {"NaN x counts as 0", {nan, 0, 10, 10}, ScissorRect{0, 0, 10, 10}},
        {"NaN width takes the rest", {4, 0, nan, 10}, ScissorRect{4, 0, 60, 10}},
        {"huge width takes the rest", {0, 0, 1e30f, 1e30f}, ScissorRect{0, 0, 64, 64}},
        {"infinite x", {inf, 0, 10, 10}, std::nullopt},
        {"huge negative x", {-1e30f, 0, 1e31f, 10}, ScissorRect{0, 0, 64, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(scissor_for(row.viewport, 64, 64), row.want);
    }
}

TEST(Error3d, EveryRefusalHasItsOwnText) {
    std::set<std::string> texts;
    for (Error3d e : {Error3d::EmptyGrid, Error3d::TextureTooLarge, Error3d::CreatureBlockTooLarge})
        texts.insert(std::string(describe(e)));
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(describe(Error3d::EmptyGrid), "la rejilla de vóxeles tiene una dimensión nula");
    EXPECT_EQ(describe(Error3d::CreatureBlockTooLarge),
              "el dispositivo no admite el bloque de almacenamiento de las criaturas (42896 bytes)");
}

}  // namespace
}  // namespace vossmer::v3d
