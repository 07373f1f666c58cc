#include <florvane-sim/psi_metrics.hpp>

#include <gtest/gtest.h>

namespace florvane {
namespace {

TEST(Polarisation, Examples) {
    EXPECT_FLOAT_EQ(polarization_esteban_ray(std::vector<float>{0, 1}), 0.21875f);
    EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0.3f, 0.3f, 0.3f}), 0.0f);
    EXPECT_EQ(polarization_esteban_ray(std::vector<float>{0.3f}), 0.0f);
}

TEST(Moran, NeighboursAndRadius) {
    const std::vector<float> v = {0, 1};
    const std::vector<float> xs = {0, 3}, ys = {0, 4};
    EXPECT_FLOAT_EQ(morans_i_for(v, xs, ys, 5), -1.0f);  // exactly at the radius counts
    EXPECT_EQ(morans_i_for(v, xs, ys, 4.9f), 0.0f);
    EXPECT_EQ(morans_i_for(v, xs, ys, 0), 0.0f);
    EXPECT_EQ(morans_i_for(std::vector<float>{2, 2}, xs, ys, 5), 0.0f);
}

TEST(PsiMetrics, DegenerateInputsGiveZero) {
    const PsiMetrics zero{};
    Lemmings one;
    one.spawn(0, 0, 1, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(PsiMetrics::from_lemmings(Lemmings{}, 6), zero);
    EXPECT_EQ(PsiMetrics::from_lemmings(one, 6), zero);

    Lemmings same;  // no spread, everyone doing the same thing
    for (int i = 0; i < 5; ++i)
        same.spawn(float(i), 0, 1, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(PsiMetrics::from_lemmings(same, 6), zero);

    Lemmings short_psi5 = same;
    short_psi5.psi[0] = {1, 1, 1, 1};
    short_psi5.psi5 = {0, 1};
    const PsiMetrics m = PsiMetrics::from_lemmings(short_psi5, 6);
    EXPECT_EQ(m.polar_psi5, 0.0f);
    EXPECT_EQ(m.moran_psi5, 0.0f);
    EXPECT_GT(m.polar[0], 0.0f);
    for (const auto& row : m.corr)
        for (float c : row)
            EXPECT_EQ(c, 0.0f);  // an action performed by everyone correlates with nothing
}

TEST(PsiMetrics, CorrelationSign) {
    Lemmings l;
    for (int i = 0; i < 10; ++i) {
        l.spawn(float(i), 0, 1, {i < 5 ? 0.9f : 0.1f, 0, 0, 0});
        l.action[i] = i < 5 ? 1 : 0;
    }
    const PsiMetrics m = PsiMetrics::from_lemmings(l, 2);
    EXPECT_NEAR(m.corr[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(m.corr[0][0], -1.0f, 1e-6f);
    EXPECT_EQ(m.corr[0][2], 0.0f);
    EXPECT_EQ(m.corr[1][1], 0.0f);
}

TEST(KMeans, ThreeAgentsAndTies) {
    World w(1, 1);
    w.lemmings.spawn(0, 0, 1, {0, 0, 0, 0});
    w.lemmings.spawn(0, 0, 1, {1, 0, 0, 0});
    EXPECT_EQ(kmeans_psi(w), std::nullopt);
    w.lemmings.spawn(0, 0, 1, {0, 1, 0, 0});
    const auto k = kmeans_psi(w);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->labels, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(k->inertia, 0.0f);
    EXPECT_EQ(k->iterations, 2u);
    EXPECT_EQ(k->sizes, (std::array<std::uint32_t, 3>{1, 1, 1}));

    World tie(1, 1);  // identical agents: every centre is equally far, the lowest tribe wins
    for (int i = 0; i < 6; ++i)
        tie.lemmings.spawn(0, 0, 1, {0.3f, 0.3f, 0.3f, 0.3f});
    const auto t = kmeans_psi(tie);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->labels, std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(t->sizes, (std::array<std::uint32_t, 3>{6, 0, 0}));
}

}  // namespace
}  // namespace florvane
