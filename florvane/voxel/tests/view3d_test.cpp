// The shared 3D view without a device: its shape, its voxelisation and the
// broken mark of its mutex.
#include <florvane-voxel/view3d.hpp>

#include <florvane-core/worldgen.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace florvane {
namespace {

using vossmer::v3d::UVec3;

// create takes width, depth and height, but the grid's dims are {width, height, depth} with y up.
// A height of 0 or 1 becomes 2. The cache keeps width and depth as given.
TEST(View3d, NewTakesWidthDepthHeightAndAtLeastTwoHigh) {
    struct Row {
        std::uint32_t width, depth, height;
        UVec3 grid;
    };
    const Row rows[] = {
        {10, 20, 5, {10, 5, 20}},
        {10, 10, 1, {10, 2, 10}},
        {10, 10, 0, {10, 2, 10}},
        {240, 240, 48, {240, 48, 240}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << ", " << row.depth << ", " << row.height);
        const View3d v = View3d::create(row.width, row.depth, row.height);
        EXPECT_EQ(v.grid.dims, row.grid);
        EXPECT_EQ(v.cache.width, row.width);
        EXPECT_EQ(v.cache.depth, row.depth);
        EXPECT_TRUE(v.entities.empty());
        EXPECT_FALSE(v.renderer);
        EXPECT_FALSE(v.dirty);
    }
}

TEST(View3d, RevoxelizeWorldUsesTheApplicationsSettings) {
    const World world = worldgen::seed(7, 24, 40, {});
    Palette palette;
    palette.materia = {0.9f, 0.1f, 0.1f, 1.0f};
    View3dMutex view(View3d::create(24, 24, 48));
    revoxelize_world(view, world, palette);

    // The settings revoxelize_world is expected to use: only materia weighs in, with max_height
    // 48, base 2 and scale 0.35.
    const ZWeights weights{1, 0, 0, 0, 0};
    const VoxelParams params{palette, 48, 2, 0.35f};
    const auto lock = view.lock();
    EXPECT_TRUE(lock->dirty);
    EXPECT_EQ(lock->grid.rgba, voxelize(world, weights, params).rgba);
    EXPECT_EQ(lock->entities, lemming_entities(world, weights, params).entities);
}

TEST(View3d, AnUnchangedWorldLeavesDirtyAlone) {
    const World world = worldgen::seed(7, 16, 20, {});
    View3d v = View3d::create(16, 16, 48);
    // A new view's cache has no valid entry, so the first call rewrites every column and marks the
    // view dirty.
    v.revoxelize(world, {1, 0, 0, 0, 0}, {});
    EXPECT_TRUE(v.dirty);
    v.dirty = false;
    v.entities.clear();
    // No column changes, so dirty stays false, but the boxes are rebuilt anyway.
    v.revoxelize(world, {1, 0, 0, 0, 0}, {});
    EXPECT_FALSE(v.dirty);
    EXPECT_FALSE(v.entities.empty()) << "the boxes are replaced every time";
}

TEST(View3dMutex, AnExceptionInALockedSectionBreaksTheView) {
    View3dMutex view(View3d::create(16, 16, 48));
    EXPECT_FALSE(view.is_broken());
    {
        const auto lock = view.lock();  // a section that ends normally
    }
    EXPECT_FALSE(view.is_broken());
    // Any exception leaving a locked section breaks the view, and it still reaches the caller.
    EXPECT_THROW(
        {
            const auto lock = view.lock();
            throw std::runtime_error("voxelisation failed");
        },
        std::runtime_error);
    EXPECT_TRUE(view.is_broken());

    // A broken view ignores the world: nothing is marked dirty, in either the view or its grid.
    revoxelize_world(view, worldgen::seed(7, 16, 20, {}), Palette{});
    const auto lock = view.lock();
    EXPECT_FALSE(lock->dirty) << "a broken view is not voxelised";
    EXPECT_FALSE(lock->grid.dirty);
}

}  // namespace
}  // namespace florvane
