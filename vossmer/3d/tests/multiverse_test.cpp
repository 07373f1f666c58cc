// Dimensions: one renderer per world, made on first display and kept.
#include <vossmer-3d/multiverse.hpp>

#include "scene3d_fixture.hpp"

namespace vossmer::v3d {
namespace {

using testing::kMagenta;

const Camera3d kCamera = Camera3d::orbit({0, 0, 0}, 0.6f, 0.45f, 30.0f);

VoxelGrid solid(bool filled) {
    VoxelGrid g({8, 8, 8});
    if (filled)
        for (std::uint32_t z = 0; z < 8; ++z)
            for (std::uint32_t y = 0; y < 8; ++y)
                for (std::uint32_t x = 0; x < 8; ++x)
                    g.set(x, y, z, {200, 40, 40});
    // Clears the dirty state that the set calls left, so each dimension starts with no pending
    // change.
    g.dirty.reset();
    return g;
}

Dimension dimension(std::string name, bool filled, Rgb sky = {}) {
    Dimension d{.name = std::move(name), .grid = solid(filled)};
    d.sky = sky;
    return d;
}

class MultiverseTest : public testing::DrawTest {
  protected:
    // Renders the active dimension into a fresh 24 × 24 target on the given device and queue,
    // submits, and reads the pixels back.
    gpu::TextureData show(Multiverse& m, const gpu::Device& on, const gpu::Queue& q) {
        const gpu::Texture t = target(24, 24);
        gpu::CommandEncoder enc = on.create_command_encoder();
        m.render(on, q, enc, t.create_view(), 24, 24, kCamera);
        q.submit(enc.finish());
        return read(t);
    }
    gpu::TextureData show(Multiverse& m) { return show(m, device, queue); }

    // The pipeline's implementation pointer identifies the renderer, so tests can tell whether it
    // was kept or rebuilt; it is null while no renderer exists.
    static const void* renderer_of(const Dimension& d) {
        return d.renderer ? d.renderer->pipeline.impl_.get() : nullptr;
    }
};

TEST_F(MultiverseTest, EachDimensionKeepsTheRendererOfItsFirstDisplay) {
    Multiverse m;
    m.dimensions.push_back(dimension("a", true));
    m.dimensions.push_back(dimension("b", false));
    (void)show(m);
    const void* first = renderer_of(m.dimensions[0]);
    ASSERT_NE(first, nullptr);
    // Only the active dimension is shown, so "b" has no renderer until it becomes active.
    EXPECT_EQ(renderer_of(m.dimensions[1]), nullptr);
    m.active = 1;
    EXPECT_TRUE(untouched(show(m))) << "an empty world without fog draws nothing";
    const void* second = renderer_of(m.dimensions[1]);
    ASSERT_NE(second, nullptr);
    m.active = 0;
    EXPECT_NE(show(m).rgba8(12, 12), kMagenta);
    // Switching back must reuse both renderers, which the unchanged pointers show.
    EXPECT_EQ(renderer_of(m.dimensions[0]), first);
    EXPECT_EQ(renderer_of(m.dimensions[1]), second);
}

TEST_F(MultiverseTest, LookSettingsAndEntitiesAreCopiedEveryFrame) {
    Multiverse m;
    m.dimensions.push_back(dimension("a", false).with_entities({Entity{{4, 4, 4}, {1, 1, 1}, {9, 9, 9}}}));
    (void)show(m);
    const void* first = renderer_of(m.dimensions[0]);
    // The dimension's entities are copied into its renderer by the render call.
    EXPECT_EQ(m.dimensions[0].renderer->entities, m.dimensions[0].entities);
    Dimension& d = m.dimensions[0];
    d.fog_density = 0.01f;
    d.sun_dir = {0, 1, 0};
    d.sky_zenith = {1, 2, 3};
    d.entities.clear();
    const gpu::TextureData foggy = show(m);
    EXPECT_NE(foggy.rgba8(0, 0), kMagenta) << "fog turns the sky on at the next frame";
    // Changing look settings and entities must not rebuild the renderer; they are copied into it
    // at the next frame.
    EXPECT_EQ(renderer_of(d), first);
    EXPECT_EQ(d.renderer->look.sun_dir, (Vec3{0, 1, 0}));
    EXPECT_EQ(d.renderer->look.sky_zenith, (Rgb{1, 2, 3}));
    EXPECT_EQ(d.renderer->look.fog_density, 0.01f);
    EXPECT_TRUE(d.renderer->entities.empty());
}

TEST_F(MultiverseTest, LaterVoxelsWaitForTheOwnersSync) {
    Multiverse m;
    m.dimensions.push_back(dimension("a", false));
    EXPECT_TRUE(untouched(show(m)));
    Dimension& d = m.dimensions[0];
    for (std::uint32_t z = 0; z < 8; ++z)
        for (std::uint32_t x = 0; x < 8; ++x)
            d.grid.set(x, 3, z, {255, 255, 255});
    // Voxels set after the first display stay invisible until the renderer's sync is given the
    // grid.
    EXPECT_TRUE(untouched(show(m)));
    (void)d.renderer->sync(device, queue, d.grid);
    EXPECT_NE(show(m).rgba8(12, 12), kMagenta);
}

TEST_F(MultiverseTest, OutOfRangeDrawsNothingAndAnotherDeviceRebuilds) {
    Multiverse empty;
    // An empty multiverse, and an active index past the last dimension, both draw nothing and make
    // no renderer.
    EXPECT_TRUE(untouched(show(empty)));
    Multiverse m;
    m.dimensions.push_back(dimension("a", true));
    m.active = 1;
    EXPECT_TRUE(untouched(show(m)));
    EXPECT_FALSE(m.dimensions[0].renderer);

    m.active = 0;
    (void)show(m);
    auto other =
        adapter.request_device({"vossmer-3d-second-device", gpu::Limits{}, gpu::MemoryHints::Performance});
    ASSERT_TRUE(other) << other.error();
    {
        // The target is made on the second device, since the render there must use that device's
        // renderer.
        const gpu::Texture t = other->first.create_texture({"t",
                                                            {24, 24, 1},
                                                            1,
                                                            1,
                                                            gpu::TextureDimension::D2,
                                                            kFormat,
                                                            gpu::TextureUsages::render_attachment});
        gpu::CommandEncoder enc = other->first.create_command_encoder();
        m.render(other->first, other->second, enc, t.create_view(), 24, 24, kCamera);
        other->second.submit(enc.finish());
        other->first.wait_idle();
    }
    // A different device makes the dimension rebuild its renderer there.
    EXPECT_TRUE(m.dimensions[0].renderer->device == other->first);
    // The renderer is dropped while the second device still exists.
    m.dimensions[0].renderer.reset();
}

TEST(Multiverse, NamesAndSkiesListTheDimensionsInOrder) {
    const Multiverse empty;
    EXPECT_TRUE(empty.names().empty());
    EXPECT_TRUE(empty.skies().empty());
    Multiverse m;
    m.dimensions.push_back(dimension("uno", false, {1, 2, 3}));
    m.dimensions.push_back(dimension("dos", false, {4, 5, 6}));
    m.dimensions.push_back(dimension("tres", false, {7, 8, 9}));
    EXPECT_EQ(m.names(), (std::vector<std::string>{"uno", "dos", "tres"}));
    EXPECT_EQ(m.skies(), (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));

    // A later with_entities call replaces the earlier list, so an empty list clears it.
    Dimension d = dimension("x", false).with_entities({Entity{}, Entity{}}).with_entities({});
    EXPECT_TRUE(d.entities.empty());
}

}  // namespace
}  // namespace vossmer::v3d
