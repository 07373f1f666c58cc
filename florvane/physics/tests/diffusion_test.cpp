/*
 * Pins diffuse_layer, diffuse_with and saturate_fields on tiny hand-checked layers. The fixtures
 * fit a rule where each cell blends its value with the mean of its in-grid neighbours by the rate
 * and the result is then multiplied by the last argument. diffuse_with moves materia but leaves
 * oro and degradacion untouched, and saturate_fields clips values only at a positive cap.
 */
#include <florvane-physics/diffusion.hpp>

#include <gtest/gtest.h>

#include <numeric>

namespace florvane {
namespace {

// A w by h layer of zeros with 1 in the middle cell, index w / 2 + (h / 2) * w.
std::vector<float> centre_one(std::uint64_t w, std::uint64_t h) {
    std::vector<float> layer(w * h, 0.0f);
    layer[(w / 2) + (h / 2) * w] = 1.0f;
    return layer;
}

TEST(Diffusion, KernelFixtures) {
    {
        SCOPED_TRACE("3 x 3, rate 1: the edge middles take a third each");
        auto layer = centre_one(3, 3);
        diffuse_layer(layer, 3, 3, 1.0f, 1.0f);
        // Each edge middle has three in-grid neighbours, one of them the centre, so it takes 1/3
        // and the total becomes 4/3.
        const float t = 1.0f / 3.0f;
        EXPECT_EQ(layer, (std::vector<float>{0, t, 0, t, 0, t, 0, t, 0}));
    }
    {
        SCOPED_TRACE("5 x 5, rate 1: the four neighbours take a quarter, the total stays 1");
        auto layer = centre_one(5, 5);
        diffuse_layer(layer, 5, 5, 1.0f, 1.0f);
        EXPECT_EQ(layer[12], 0.0f);
        for (int i : {7, 11, 13, 17})
            EXPECT_EQ(layer[i], 0.25f);
        // The centre's neighbours are interior cells with four neighbours each, so they take 1/4
        // and the sum stays exactly 1.
        EXPECT_EQ(std::accumulate(layer.begin(), layer.end(), 0.0f), 1.0f);
    }
    {
        SCOPED_TRACE("1 x 1: scaled by keep whatever the rate");
        std::vector<float> layer = {8.0f};
        diffuse_layer(layer, 1, 1, 0.7f, 0.5f);
        // With no neighbours the rate has no effect: 8 * 0.5 = 4.
        EXPECT_EQ(layer[0], 4.0f);
    }
    {
        SCOPED_TRACE("a single row diffuses left and right only");
        std::vector<float> layer = {0, 0, 1, 0, 0};
        diffuse_layer(layer, 5, 1, 1.0f, 1.0f);
        EXPECT_EQ(layer, (std::vector<float>{0, 0.5f, 0, 0.5f, 0}));
    }
    {
        SCOPED_TRACE("uniform stays uniform, times keep; rate 0 entropy 0 changes nothing");
        std::vector<float> layer(12, 3.0f);
        diffuse_layer(layer, 4, 3, 0.3f, 0.5f);
        EXPECT_EQ(layer, std::vector<float>(12, 1.5f));
        auto copy = centre_one(4, 3);
        auto same = copy;
        diffuse_layer(same, 4, 3, 0.0f, 1.0f);
        EXPECT_EQ(same, copy);
    }
}

TEST(Diffusion, OnlyThreeLayersAndSaturation) {
    Grid g(3, 3);
    g.materia = centre_one(3, 3);
    g.oro = centre_one(3, 3);
    g.degradacion = centre_one(3, 3);
    diffuse_with(g, 1.0f, 0.0f);
    EXPECT_EQ(g.materia[4], 0.0f);
    EXPECT_EQ(g.oro, centre_one(3, 3));
    EXPECT_EQ(g.degradacion, centre_one(3, 3));

    g.psique = {151, 149, 150, 0, 0, 0, 0, 0, 0};
    const Grid before = g;
    // A cap of 0 or below leaves every value, 151 included, untouched; a cap of 150 clips only
    // 151.
    saturate_fields(g, 0.0f);
    saturate_fields(g, -5.0f);
    EXPECT_EQ(g, before);
    saturate_fields(g, 150.0f);
    EXPECT_EQ(g.psique[0], 150.0f);
    EXPECT_EQ(g.psique[1], 149.0f);
}

}  // namespace
}  // namespace florvane
